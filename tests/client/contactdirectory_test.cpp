// The stand-in client's knowledge of people: a person's photo reaches every contact object of the
// URI, and a change of the person reaches the contacts someone follows, through their notifiers on
// the UI thread.
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "client/services/contactdirectory.h"
#include "tests/support/clientfixture.h"
#include "tests/support/photos.h"

namespace chtest {
namespace {

using client::ContactData;
using client::ContactDirectory;

// Sets the URI and nothing else. The contact is not followed yet: that starts when a notifier is
// asked for or follow() is called.
std::shared_ptr<ContactData> contact(const std::string& uri) {
    auto c = std::make_shared<ContactData>();
    c->uri = uri;
    return c;
}

class ContactDirectoryTest : public ClientFixture {
protected:
    ContactDirectory& directory() { return ContactDirectory::instance(); }
};

// Nobody follows these contacts, so the photo is found at the time getPhoto asks, by the URI
// without regard to case. A contact's own photo comes first, and an empty URI matches no person.
TEST_F(ContactDirectoryTest, APersonsPhotoIsEveryContactsOfThatUriUnlessItHasItsOwn) {
    auto plain = contact("sip:ada@example.org");
    auto otherCase = contact("SIP:Ada@Example.org");
    auto own = contact("sip:ada@example.org");
    own->photo = makePhoto(0x00FF00);
    auto nobody = contact("");
    const auto photo = makePhoto(0xFF0000);
    directory().setPhoto("sip:ada@example.org", photo);
    EXPECT_EQ(plain->getPhoto("32x32"), photo);
    EXPECT_EQ(otherCase->getPhoto("48x48"), photo);
    EXPECT_EQ(own->getPhoto("32x32"), own->photo);
    EXPECT_EQ(nobody->getPhoto("32x32"), nullptr);
    // A null photo takes the person's photo away again, so the next getPhoto finds nothing.
    directory().setPhoto("sip:ada@example.org", nullptr);
    EXPECT_EQ(plain->getPhoto("32x32"), nullptr);
}

TEST_F(ContactDirectoryTest, ChangesReachTheFollowedContactsOfTheUri) {
    auto followed = contact("sip:ada@example.org");
    auto alsoFollowed = contact("sip:ADA@example.org");
    auto unfollowed = contact("sip:ada@example.org");
    auto other = contact("sip:ben@example.org");
    // Asking for the name notifier is enough to have a contact followed for its photo, presence
    // and profile text too. The contact of the other URI is followed as well, so its unchanged
    // fields show that the URI decides and not the lack of a follower.
    for (auto& c : {followed, alsoFollowed, other}) c->getDisplayNameChangedNotifier();
    int names = 0, photos = 0, presences = 0, vistrels = 0;
    followed->displayNameChanged->connect([&] { ++names; });
    alsoFollowed->photoChanged->connect([&] { ++photos; });
    followed->presence = std::make_shared<client::PresenceData>();
    followed->presence->changed->connect([&] { ++presences; });
    alsoFollowed->presence = followed->presence;  // one presence object for both
    followed->vistrelChanged->connect([&] { ++vistrels; });

    // These calls come from the UI thread and take effect before they return, which is why no pump
    // stands between them and the checks.
    directory().rename("sip:ada@example.org", "Ada Park");
    directory().setPhoto("sip:ada@example.org", makePhoto(0x112233));
    // Three fields change inside one call, and the presence's notifier is raised once for them
    // together.
    directory().changePresence("sip:ada@example.org", [](client::PresenceData& p) {
        p.state = 2;
        p.outOfOfficeText = "Out today";
        p.alert = true;
    });
    directory().setVistrelText("sip:ada@example.org", "Ada's profile");
    EXPECT_EQ(followed->displayName, "Ada Park");
    EXPECT_EQ(alsoFollowed->displayName, "Ada Park");
    EXPECT_EQ(unfollowed->displayName, "") << "nobody follows it: its holder sees no change";
    EXPECT_EQ(other->displayName, "");
    EXPECT_EQ(names, 1);
    EXPECT_EQ(photos, 1);
    EXPECT_EQ(presences, 1) << "a shared presence changes once";
    EXPECT_EQ(followed->presence->state, 2);
    EXPECT_TRUE(followed->presence->alert);
    EXPECT_EQ(vistrels, 1);
    EXPECT_EQ(alsoFollowed->vistrelText, "Ada's profile");
    EXPECT_EQ(other->presence, nullptr);
}

TEST_F(ContactDirectoryTest, AChangeFromAnotherThreadIsDeliveredOnTheUiThread) {
    auto followed = contact("sip:ada@example.org");
    followed->getDisplayNameChangedNotifier();
    std::thread::id raisedOn;
    followed->displayNameChanged->connect([&] { raisedOn = std::this_thread::get_id(); });
    // Joining first makes sure the change has been handed over before the checks, so the still
    // empty name shows that it waits for the UI thread and not for the other thread.
    std::thread([&] { directory().rename("sip:ada@example.org", "Ada"); }).join();
    EXPECT_EQ(followed->displayName, "") << "nothing changes before the UI thread runs it";
    client().pump();
    EXPECT_EQ(followed->displayName, "Ada");
    EXPECT_EQ(raisedOn, std::this_thread::get_id());
}

TEST_F(ContactDirectoryTest, FollowedContactsThatAreGoneAreForgotten) {
    auto kept = contact("sip:ada@example.org");
    kept->getDisplayNameChangedNotifier();
    {
        // Dropped at the end of the block. The directory must not keep it alive, or the list below
        // would still hold two contacts.
        auto gone = contact("sip:ada@example.org");
        gone->getPhotoChangedNotifier();
        EXPECT_EQ(directory().followed("sip:ada@example.org").size(), 2u);
    }
    EXPECT_EQ(directory().followed("sip:ada@example.org"), std::vector<std::shared_ptr<ContactData>>{kept});
    kept->getVistrelChangedNotifier();
    EXPECT_EQ(directory().followed("sip:ada@example.org").size(), 1u) << "followed once however often asked";
}

// A contact's notifiers are made when first asked for: a change of a followed contact before that
// reaches nobody and makes none, and the one asked for later is the one later changes raise.
TEST_F(ContactDirectoryTest, ANotifierAskedForLateHearsTheChangesFromThenOn) {
    // Pairs the method that asks for a notifier with the field that holds it, so the same steps
    // run for the three kinds of change.
    struct Case {
        const char* name;
        std::shared_ptr<VarnelUnified::PropertyNotifier> (ContactData::*ask)();
        client::LazyNotifier<> ContactData::*field;
        std::function<void(ContactDirectory&, int)> change;
    };
    // The number passed to change goes into the new value, so calls 0, 1 and 2 set three different
    // names, photos or texts.
    const Case kCases[] = {
        {"name", &ContactData::getDisplayNameChangedNotifier, &ContactData::displayNameChanged,
         [](ContactDirectory& d, int i) { d.rename("sip:ada@example.org", "Ada " + std::to_string(i)); }},
        {"photo", &ContactData::getPhotoChangedNotifier, &ContactData::photoChanged,
         [](ContactDirectory& d, int i) { d.setPhoto("sip:ada@example.org", makePhoto(0x101010u * (i + 1))); }},
        {"vistrel", &ContactData::getVistrelChangedNotifier, &ContactData::vistrelChanged,
         [](ContactDirectory& d, int i) { d.setVistrelText("sip:ada@example.org", "note " + std::to_string(i)); }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        auto ada = contact("sip:ada@example.org");
        // Followed directly, since asking for a notifier to get it followed would already make the
        // one under test.
        directory().follow(ada);
        c.change(directory(), 0);
        // made() looks without making the notifier, where reading it through get() would create it
        // and spoil the check.
        EXPECT_FALSE(((*ada).*c.field).made()) << "raised before anybody asked for it";
        auto notifier = ((*ada).*c.ask)();
        ASSERT_NE(notifier, nullptr);
        EXPECT_EQ(notifier, ((*ada).*c.ask)()) << "the same notifier every time";
        EXPECT_EQ(notifier.get(), ((*ada).*c.field).get().get());
        // Counting starts after change 0, so 2 means that changes 1 and 2 were heard and the
        // earlier one was not delivered late.
        int heard = 0;
        notifier->connect([&] { ++heard; });
        c.change(directory(), 1);
        c.change(directory(), 2);
        EXPECT_EQ(heard, 2);
        // Empties the shared directory, so the next row does not start with this one's person.
        directory().clear();
    }
}

TEST_F(ContactDirectoryTest, ACopyIsAnotherContactWithItsOwnNotifiers) {
    auto original = contact("sip:ada@example.org");
    original->displayName = "Ada";
    original->photo = makePhoto(0x445566);
    // The values are copied and the photo object is shared, but the notifiers are not: otherwise a
    // listener on the original would also hear the copy's changes.
    ContactData copy(*original);
    EXPECT_EQ(copy.displayName, "Ada");
    EXPECT_EQ(copy.photo, original->photo);
    EXPECT_NE(copy.displayNameChanged.get(), original->displayNameChanged.get());
    EXPECT_NE(copy.photoChanged.get(), original->photoChanged.get());
}

}  // namespace
}  // namespace chtest
