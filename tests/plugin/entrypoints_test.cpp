// The module's exported entry points and its class factory, called the way the client calls them.
#include <gtest/gtest.h>

#include "com/comptr.h"
#include "host/iids.h"
#include "host/iorlimplugin.h"
#include "tests/support/clientfixture.h"

namespace {

using chtest::ClientFixture;

// Calls the module's exports directly and checks result codes, output pointers and the module's
// lock. Most tests get the class factory through the helper, which owns one reference, and then
// query it or create a plug-in from it. No test here calls init, so a created plug-in answers only
// for its own interface. Where a refusal should null the output, the pointer starts as 0x1, so
// that a null afterwards proves the callee wrote it.
class EntryPointsTest : public ClientFixture {
protected:
    ComPtr<IClassFactory> factory() {
        void* out = nullptr;
        // EXPECT and not ASSERT, because a fatal gtest assertion can't be used in a function that
        // returns a value. The returned reference is adopted, so no second AddRef is needed and
        // the ComPtr releases it.
        EXPECT_EQ(client().module().getClassObject(CLSID_CallHistoryPlugin, IID_IClassFactory, &out), S_OK);
        return ComPtr<IClassFactory>::adopt(static_cast<IClassFactory*>(out));
    }
};

TEST_F(EntryPointsTest, WrongClassIdIsNotAvailable) {
    CLSID other = CLSID_CallHistoryPlugin;
    other.Data4[7] ^= 1;  // one byte off is another class
    void* out = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(client().module().getClassObject(other, IID_IClassFactory, &out), CLASS_E_CLASSNOTAVAILABLE);
}

TEST_F(EntryPointsTest, FactoryAnswersUnknownAndClassFactoryOnly) {
    for (const IID* iid : {&IID_IUnknown, &IID_IClassFactory}) {
        void* out = nullptr;
        ASSERT_EQ(client().module().getClassObject(CLSID_CallHistoryPlugin, *iid, &out), S_OK);
        ASSERT_NE(out, nullptr);
        // Each successful request hands out a reference, which has to be given back here.
        static_cast<IUnknown*>(out)->Release();
    }
    void* out = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(client().module().getClassObject(CLSID_CallHistoryPlugin, IID_IOrlimPlugin, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
}

TEST_F(EntryPointsTest, FactoryQueryInterface) {
    auto f = factory();
    void* out = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(f->QueryInterface(IID_IOrlimHubEvents, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(f->QueryInterface(IID_IUnknown, &out), S_OK);
    // The factory has one base, so its IUnknown is the same address as the factory pointer.
    EXPECT_EQ(out, static_cast<void*>(f.get()));
    static_cast<IUnknown*>(out)->Release();
}

TEST_F(EntryPointsTest, AggregationAndLockServerAreRefused) {
    auto f = factory();
    void* out = reinterpret_cast<void*>(0x1);
    // Any non-null outer object asks for aggregation; the factory itself serves as one.
    EXPECT_EQ(f->CreateInstance(reinterpret_cast<IUnknown*>(f.get()), IID_IOrlimPlugin, &out), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(f->LockServer(TRUE), E_NOTIMPL);
    EXPECT_EQ(f->LockServer(FALSE), E_NOTIMPL);
}

TEST_F(EntryPointsTest, CreateInstanceBeforeInitAnswersOnlyThePluginInterface) {
    auto f = factory();
    void* out = nullptr;
    ASSERT_EQ(f->CreateInstance(nullptr, IID_IOrlimPlugin, &out), S_OK);
    auto plugin = ComPtr<IOrlimPlugin>::adopt(static_cast<IOrlimPlugin*>(out));
    out = reinterpret_cast<void*>(0x1);
    // The refusal comes from the interface asked for: the same call with IID_IOrlimPlugin has just
    // succeeded.
    EXPECT_EQ(f->CreateInstance(nullptr, IID_IOrlimHubEvents, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
}

TEST_F(EntryPointsTest, CanUnloadUntilAPluginObjectExists) {
    // A fresh module: nothing handed out yet.
    EXPECT_EQ(client().module().canUnloadNow(), S_OK);
    {
        // The factory holds a module lock while it lives. The inner scope releases it before the
        // next check, which would otherwise still see S_FALSE.
        auto f = factory();
        EXPECT_EQ(client().module().canUnloadNow(), S_FALSE);
    }
    EXPECT_EQ(client().module().canUnloadNow(), S_OK) << "releasing the factory gives its lock back";
    {
        void* out = reinterpret_cast<void*>(0x1);
        EXPECT_EQ(client().module().getClassObject(CLSID_CallHistoryPlugin, IID_IOrlimPlugin, &out), E_NOINTERFACE);
        EXPECT_EQ(client().module().canUnloadNow(), S_OK) << "a refused query leaks neither factory nor lock";
    }
    {
        auto f = factory();
        void* out = nullptr;
        ASSERT_EQ(f->CreateInstance(nullptr, IID_IOrlimPlugin, &out), S_OK);
        // The object's last reference goes here and the factory's at the end of the scope, yet the
        // module still reports S_FALSE below. Unlike a factory, a plug-in object keeps the module
        // loaded for good.
        static_cast<IUnknown*>(out)->Release();
    }
    EXPECT_EQ(client().module().canUnloadNow(), S_FALSE) << "once a plug-in object existed the module stays";
}

TEST_F(EntryPointsTest, RegistrationDoesNothing) {
    // S_FALSE is a success code too, so the exact value is compared.
    EXPECT_EQ(client().module().registerServer(), S_FALSE);
    EXPECT_EQ(client().module().unregisterServer(), S_FALSE);
}

}  // namespace
