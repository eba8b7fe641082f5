// Named commands. The client, other plug-ins and this module register commands by name and run them
// by name with a selection context. Implemented by the plug-in utilities (the client); UI thread.
#pragma once

#include <memory>
#include <string>

#include "pluginutils/selectioncontext.h"

class Command {
public:
    virtual ~Command() = default;
    virtual void execute(std::shared_ptr<OrlimSelectionContextStruct> context) = 0;
    virtual bool isEnabled() = 0;
    virtual std::string getName() = 0;
};

class CommandManager {
public:
    static CommandManager* instance();

    // The manager owns `command` from now on (it deletes it when it is removed).
    virtual void addCommand(Command* command) = 0;
    virtual void removeCommandByName(const std::string& name) = 0;
    // Runs the command at once; unknown names do nothing.
    virtual void runCommandByName(const std::string& name, std::shared_ptr<OrlimSelectionContextStruct> context) = 0;
    // Runs the command later on the UI thread.
    virtual void runCommandByNameAsync(const std::string& name, std::shared_ptr<OrlimSelectionContextStruct> context) = 0;

protected:
    virtual ~CommandManager() = default;
};
