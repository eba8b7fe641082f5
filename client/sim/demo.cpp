/*
 * Supplies the demo's scenario text and looks after the folder and history file it uses. The
 * script is plain text for the same runner that plays user scripts, so it has to obey the same
 * rules about order between steps. demoDataDir picks and creates the folder, and forgetDemoHistory
 * empties the history in it; that must happen before a runner opens the database.
 */
#include "client/sim/demo.h"

#include <cstdlib>
#include <system_error>
#include <vector>

namespace chsim {

// Returns a reference to one string built on the first call, valid until the process ends. The
// script's oldest call ended 3h ago and lasted 4m12s, so it began 3h4m12s ago, inside the 3h15m
// that the clock step leaves after older history. A longer or earlier call needs a larger gap
// there. The snapshot names are repeated in main's closing message, so change both together.
const std::string& demoScript() {
    // The raw string ends at the first closing parenthesis followed by a double quote, so no
    // script line may contain that pair.
    static const std::string script = R"(# The Recents demo: a few hours at the office.
say "The client starts with two telephone lines; it loads the plug-in and the user logs in."
# The calls of the last hours come after any the history holds from an earlier run.
clock system after-history=3h15m
line add 1 label=Office number=+4930555100 notify=off
line add 2 label=Support number=+4930555200 notify=off
multiline on
# The people's photos: portraits drawn for the demo, nobody real.
portrait ada.png look=0
portrait ben.png look=3
portrait chloe.jpg look=4
portrait erik.png look=5
portrait fatima.jpg look=7
boot

say "The client puts its actions for a selected call on the detail view's toolbar."
toolbar add detail AddContactButton
toolbar add detail ChatButton tooltip=Chat
toolbar add detail CallArrowButton tooltip="Call a number"
toolbar add detail CallButton tooltip=Call

say "The last hours' calls end one after another; the plug-in records each one in the history."
call ended type=incoming name="Ada Park" uri=sip:ada.park@example.org number=+4930111201 phones=+4930111201:work presence=available photo=ada.png duration=4m12s end=-3h line=1
call ended type=outgoing name="Ben Ortiz" uri=sip:ben.ortiz@example.org number=+4917022233 phones=+4917022233:mobile presence=busy photo=ben.png duration=12m5s end=-2h50m line=1
call ended type=missed name="Chloe Weber" uri=sip:chloe.weber@example.org number=+4940333444 phones=+4940333444:home presence=away ooo="On holiday until the 12th" alert=on photo=chloe.jpg end=-2h31m line=2
call ended type=incoming number=+4969123456 duration=55s end=-2h10m line=2
call ended type=outgoing name=Reception number=100 for="Dr. Lang" duration=1m2s end=-1h55m line=1
call ended type=incoming name="Dev Team" number=+4930555900 conference=on duration=31m end=-1h20m line=1
call ended type=missed name="Ada Park" uri=sip:ada.park@example.org number=+4930111201 phones=+4930111201:work presence=available end=-58m line=1
call ended type=outgoing name="Erik Holm" uri=sip:erik@example.org c2c=on presence=offline photo=erik.png duration=7m40s end=-41m
call ended type=incoming name="Fatima Noor" uri=sip:fatima.noor@example.org number=+4915199887 phones=+4915199887:mobile presence=available photo=fatima.jpg duration=2m18s end=-25m line=2
call ended type=missed number=+4930777888 end=-16m line=2
call ended type=outgoing name="Chloe Weber" uri=sip:chloe.weber@example.org number=+4940333444 phones=+4940333444:home presence=away ooo="On holiday until the 12th" alert=on duration=6m3s end=-8m line=2
call ended type=missed name="Ben Ortiz" uri=sip:ben.ortiz@example.org number=+4917022233 phones=+4917022233:mobile presence=busy end=-2m line=1

say "Ben's meeting is over: his presence changes, and every row of his follows."
contact sip:ben.ortiz@example.org presence=available

say "The list shows the calls, newest first; the unread missed calls are counted on the tab's badge."
show
snapshot recents.png

say "The user opens the kind filter and picks the missed calls only ..."
click kind-filter
snapshot recents-filter.png
choose Missed
show
snapshot recents-missed.png

say "... and selects the newest: it stops counting for the badge and the detail view shows it with the client's actions."
click row 1
show
snapshot recents-selected.png

say "Then the user opens the dial pad and dials a number: each key plays its tone; holding 0 gives +."
dialpad open
dialpad press 0 hold=800ms
dialpad tap 4930555123
expect event sound.play ok=yes
show
snapshot recents-dialpad.png

say "The call button hands the number to the client, which places the call; the list comes back."
dialpad call
expect event command.client name=makeCall items="{PhoneNumber=+4930555123}"
expect event telemetry name=callHistoryDialpad
show
)";
    return script;
}

std::filesystem::path demoDataDir() {
    std::filesystem::path base;
    // A variable that is set but empty counts as missing, since an empty base would give a path
    // relative to the current folder. With HOME=/home/u and no XDG_DATA_HOME the result is
    // /home/u/.local/share/chsim.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = std::filesystem::path(home) / ".local" / "share";
    } else {
        // With neither variable usable, the demo's files go to the system's temporary folder.
        base = std::filesystem::temp_directory_path();
    }
    std::filesystem::path dir = base / "chsim";
    std::error_code ec;
    // The error code keeps this from throwing. The path is returned even if the folder could not
    // be made, so a failure shows up only when something uses it. A folder that exists already is
    // no error.
    std::filesystem::create_directories(dir, ec);
    return dir;
}

bool forgetDemoHistory(const std::filesystem::path& database, std::string& error) {
    namespace fs = std::filesystem;
    // A bare file name has no parent path, and an empty path cannot be listed, so the current
    // folder stands in.
    const fs::path dir = database.has_parent_path() ? database.parent_path() : fs::path(".");
    const std::string name = database.filename().string();
    std::error_code ec;
    // The matches are collected first and deleted afterwards, because removing entries while a
    // directory is being listed leaves it open what the iterator still returns.
    std::vector<fs::path> doomed;
    // SQLite puts its side files next to the database under the same name plus a suffix, so for
    // history.sqlite the prefix test also catches history.sqlite-wal and history.sqlite-shm. A
    // folder that does not exist gives an empty loop, and the function returns true.
    for (const auto& entry : fs::directory_iterator(dir, ec))
        if (entry.path().filename().string().rfind(name, 0) == 0) doomed.push_back(entry.path());
    for (const auto& path : doomed) {
        // remove returns false without an error code when the file is already gone, which is fine
        // here. Only a real error stops the loop, and files deleted before it stay deleted.
        if (!fs::remove(path, ec) && ec) {
            error = "cannot delete " + path.string() + ": " + ec.message();
            return false;
        }
    }
    return true;
}

}  // namespace chsim
