/*
 * Builds history records from a spec, feeds them to the client's history service, and reads the
 * resulting list back from the toolkit's windows. Changes go in through the service and are
 * followed by a pump of the client, while the readers look up the windows afresh on each call and
 * keep nothing between calls.
 */
#include "tests/support/panelfixture.h"


#include "client/lum/toolkit.h"
#include "client/win/clock.h"
#include "client/win/winstate.h"
#include "lum/lumwindow.h"
#include "resources/ids.h"

namespace chtest {

std::shared_ptr<client::HistoryRecord> makeRecord(const RecordSpec& spec) {
    auto record = std::make_shared<client::HistoryRecord>();
    record->id = spec.id;
    record->entryKind = spec.entryKind;
    record->duration = spec.durationUs;
    record->callType = spec.callType;
    // Times are in microseconds, so 3'600'000'000 is one hour. A spec cannot ask for a start time
    // of exactly 0, as 0 selects this default.
    record->startTime = spec.startUs ? spec.startUs : client::Clock::instance().nowMicros() - 3'600'000'000LL;
    // With the default duration of 65'000'000 the call ends 65 seconds after its start.
    record->endTime = record->startTime + spec.durationUs;
    record->conference = spec.conference;
    record->remoteNumber = spec.number;
    record->forParty = spec.forParty;
    record->protocolType = spec.protocol;
    record->lineId = spec.lineId;
    record->read = spec.read;
    record->hidden = spec.hidden;
    auto contact = std::make_shared<client::ContactData>();
    contact->displayName = spec.name;
    contact->uri = spec.uri;
    contact->email = spec.email;
    record->contacts = std::make_shared<std::vector<std::shared_ptr<VarnelUnified::Contact>>>();
    record->contacts->push_back(contact);
    return record;
}

HWND PanelFixture::panelWindow() const { return client::lum::findByObjectId(tabParent(), res::kObjPanel); }

void PanelFixture::add(std::vector<std::shared_ptr<client::HistoryRecord>> records) {
    services().history->add(std::move(records));
    // Pumped before returning, so a test can read the rows straight after the call.
    client().pump();
}

void PanelFixture::remove(std::vector<std::int32_t> ids) {
    services().history->remove(ids);
    client().pump();
}

std::vector<HWND> PanelFixture::rows() const { return client::lum::listItems(control(res::kIdListContainer)); }

bool PanelFixture::isVisible(HWND window) {
    auto info = client::lum::inspect(window);
    // A window that the toolkit cannot inspect counts as not visible.
    return info && info->ownVisible;
}

std::vector<HWND> PanelFixture::visibleRows() const {
    std::vector<HWND> visible;
    for (HWND row : rows())
        if (isVisible(row)) visible.push_back(row);
    return visible;
}

std::wstring PanelFixture::text(HWND row, unsigned objectId) {
    auto info = client::lum::inspect(lumGetDlgItem(row, objectId));
    // A missing element gives an empty string, just as an element without text does, so an empty
    // result does not prove that the element exists.
    return info ? info->text : std::wstring();
}

std::vector<std::wstring> PanelFixture::names() const {
    std::vector<std::wstring> names;
    for (HWND row : rows()) names.push_back(text(row, res::kIdRowName));
    return names;
}

std::vector<std::wstring> PanelFixture::visibleNames() const {
    std::vector<std::wstring> names;
    for (HWND row : visibleRows()) names.push_back(text(row, res::kIdRowName));
    return names;
}

HWND PanelFixture::control(unsigned id) const {
    return lumGetDlgItem(tabParent(), id);
}

}  // namespace chtest
