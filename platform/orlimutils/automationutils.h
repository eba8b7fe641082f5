// The client's automation queues: UI trace records for its test tooling. Implemented by the client;
// any thread.
#pragma once

#include <string>

class AutomationQueue {
public:
    virtual void Enqueue(const std::wstring& record) = 0;

protected:
    virtual ~AutomationQueue() = default;
};

namespace AutomationUtils {
AutomationQueue* GetClientInstance();  // action records
AutomationQueue* GetTestInstance();    // display records
}  // namespace AutomationUtils
