/*
 * Turns each queued wide record into narrow text, keeps it in the queue's own list and passes it
 * on to the transcript; AutomationUtils hands out the two shared queues.
 */
#include "orlimutils/automationutils.h"

#include <mutex>
#include <vector>

#include "client/record/transcript.h"
#include "client/utils/automationqueues.h"
#include "orlimutils/stringutils.h"

namespace client {

void RecordingQueue::Enqueue(const std::wstring& record) {
    std::string text = orlim::toNarrowString(record);
    {
        // The lock covers only the list and is released before the transcript is called.
        std::lock_guard lock(m_mutex);
        m_records.push_back(text);
    }
    client::record("trace." + m_name, {{"record", std::move(text)}});
}

std::vector<std::string> RecordingQueue::records() const {
    std::lock_guard lock(m_mutex);
    return m_records;
}

void RecordingQueue::clear() {
    std::lock_guard lock(m_mutex);
    m_records.clear();
}

RecordingQueue& clientAutomationQueue() {
    // Built once, on first use, even if several threads arrive together.
    static RecordingQueue queue("client");
    return queue;
}

RecordingQueue& testAutomationQueue() {
    static RecordingQueue queue("test");
    return queue;
}

}  // namespace client

AutomationQueue* AutomationUtils::GetClientInstance() { return &client::clientAutomationQueue(); }
AutomationQueue* AutomationUtils::GetTestInstance() { return &client::testAutomationQueue(); }
