// Shared setup of the toolkit tests: a stand-in client with the built module loaded, its layout
// bundle and default skin loaded into the toolkit, and a host window to make windows in.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "client/host/uilanguage.h"
#include "client/lum/toolkit.h"
#include "lum/lumapp.h"
#include "lum/lumwindow.h"
#include "resources/ids.h"
#include "tests/support/clientfixture.h"

namespace chtest {

class LumFixture : public ClientFixture {
protected:
    void SetUp() override {
        client::setUiLanguage(L"EN");
        ClientFixture::SetUp();
        m_module = client().module().instance();
        ASSERT_NE(m_module, nullptr);
        ASSERT_TRUE(app()->LoadResource(m_module, L"LUMRES.XML", L"SKIN_DEFAULT"));
        m_host = client::lum::createHostWindow(L"host", RECTF{100, 50, 600, 750});
        client::Transcript::instance().clear();
    }
    void TearDown() override {
        ClientFixture::TearDown();
        client::lum::resetToolkit();
        client::setUiLanguage(L"EN");
    }

    static CLumApp* app() { return CLumApp::GetCurrentSession(); }
    HINSTANCE module() const { return m_module; }
    HWND host() const { return m_host; }

    // Object `objectId` and its tree made in the host window (null when it cannot be made).
    HWND make(UINT objectId, HWND parent = nullptr) {
        HWND window = nullptr;
        lumCreateByObjectID(&window, parent ? parent : m_host, m_module, objectId, nullptr, 0);
        return window;
    }

    static std::wstring text(HWND window) { return lumGetWindowText(window); }
    static RECTF rect(HWND window) {
        RECTF r{};
        lumGetWindowRect(window, &r);
        return r;
    }

private:
    HINSTANCE m_module = nullptr;
    HWND m_host = nullptr;
};

}  // namespace chtest
