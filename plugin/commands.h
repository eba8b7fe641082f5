// The module's own client command "SelectCallHisotryTab": brings the Recents tab to the front.
#pragma once

#include <memory>
#include <string>

#include "pluginutils/commandmanager.h"

class CCallHistoryPlugin;

class SelectCallHisotryTabCommand : public Command {
public:
    explicit SelectCallHisotryTabCommand(CCallHistoryPlugin* plugin) : m_plugin(plugin) {}
    void execute(std::shared_ptr<OrlimSelectionContextStruct> context) override;
    bool isEnabled() override { return true; }
    std::string getName() override { return "SelectCallHisotryTab"; }

private:
    CCallHistoryPlugin* m_plugin;  // not owned; the command is removed at logout
};
