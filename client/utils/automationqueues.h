// The two automation queues of the stand-in client: each keeps its records and puts every one in
// the transcript ("trace.client" for action records, "trace.test" for display records).
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "orlimutils/automationutils.h"

namespace client {

class RecordingQueue : public AutomationQueue {
public:
    explicit RecordingQueue(std::string name) : m_name(std::move(name)) {}
    void Enqueue(const std::wstring& record) override;
    std::vector<std::string> records() const;
    void clear();

private:
    std::string m_name;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_records;
};

RecordingQueue& clientAutomationQueue();
RecordingQueue& testAutomationQueue();

}  // namespace client
