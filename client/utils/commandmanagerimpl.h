// The stand-in client's command manager. Besides the module's commands it holds the client's own
// ("HubWindowShowDialpad", "makeCall", ...), which only record that they ran and with what context.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>

#include "pluginutils/commandmanager.h"

namespace client {

// "key=value;key=value" of a context's properties, and its items, for transcript lines.
std::string describeProperties(const std::map<std::wstring, std::wstring>& properties);
std::string describeItems(const OrlimSelectionContextStruct& context);
// Each selected item's contact: its URI, or its name when it has none; "(none)" for no contact.
std::string describeContacts(const OrlimSelectionContextStruct& context);

class CommandManagerImpl : public CommandManager {
public:
    CommandManagerImpl();
    ~CommandManagerImpl() override;

    void addCommand(Command* command) override;
    void removeCommandByName(const std::string& name) override;
    void runCommandByName(const std::string& name, std::shared_ptr<OrlimSelectionContextStruct> context) override;
    void runCommandByNameAsync(const std::string& name, std::shared_ptr<OrlimSelectionContextStruct> context) override;

    bool hasCommand(const std::string& name) const;
    // Deletes every command that is not the client's own (before the module is unloaded).
    void removeForeignCommands();

private:
    std::map<std::string, std::unique_ptr<Command>> m_commands;
    std::set<std::string> m_clientCommands;
};

CommandManagerImpl& commandManager();

}  // namespace client
