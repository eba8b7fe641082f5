/*
 * Keeps commands by name in a map that owns them, and runs them at once or from the message loop,
 * writing transcript lines along the way. A second set holds the names that still belong to the
 * client's own commands. Registering a command under such a name takes it out of the set, which is
 * how removeForeignCommands knows what to delete and which of the client's commands to put back.
 * The describe functions turn a selection context into text for the transcript.
 */
#include "client/utils/commandmanagerimpl.h"

#include "client/record/transcript.h"
#include "client/win/messageloop.h"
#include "orlimutils/stringutils.h"
#include "varnel/contact.h"

namespace client {
namespace {

// One of the client's own commands: records that it ran.
class ClientCommand : public Command {
public:
    explicit ClientCommand(std::string name) : m_name(std::move(name)) {}
    // A null context is allowed and leaves only the name in the recorded line.
    void execute(std::shared_ptr<OrlimSelectionContextStruct> context) override {
        std::vector<std::pair<std::string, std::string>> fields{{"name", m_name}};
        if (context) {
            fields.emplace_back("reset", context->resetFlag ? "1" : "0");
            fields.emplace_back("properties", describeProperties(context->contextProperties));
            fields.emplace_back("items", describeItems(*context));
            fields.emplace_back("contacts", describeContacts(*context));
        }
        record("command.client", std::move(fields));
    }
    bool isEnabled() override { return true; }
    std::string getName() override { return m_name; }

private:
    std::string m_name;
};

// Both the constructor and removeForeignCommands go through this list, so a name added here is
// registered at the start and also restored later.
const char* const kClientCommands[] = {"HubWindowShowDialpad", "StandardPanelRestoreDialpadIcon", "makeCall",
                                       "OpenContactCard", "ViewVistrel"};

}  // namespace

// The map iterates in key order, so equal properties give equal text whatever order they were set
// in, for example "a=1;b=2".
std::string describeProperties(const std::map<std::wstring, std::wstring>& properties) {
    std::string text;
    for (const auto& [key, value] : properties) {
        if (!text.empty()) text += ';';
        text += orlim::toNarrowString(key) + '=' + orlim::toNarrowString(value);
    }
    return text;
}

std::string describeItems(const OrlimSelectionContextStruct& context) {
    std::string text;
    for (const auto& item : context.selectedItems) {
        if (!text.empty()) text += " | ";
        text += '{' + describeProperties(item.properties);
        if (item.lineId != -1) text += ";line=" + std::to_string(item.lineId);
        const std::wstring* texts[] = {&item.text1, &item.text2, &item.text3, &item.text4, &item.text5};
        for (int i = 0; i < 5; ++i)
            if (!texts[i]->empty()) text += ";text" + std::to_string(i + 1) + "=" + orlim::toNarrowString(*texts[i]);
        text += '}';
    }
    return text;
}

std::string describeContacts(const OrlimSelectionContextStruct& context) {
    std::string text;
    for (const auto& item : context.selectedItems) {
        if (!text.empty()) text += " | ";
        if (!item.contact) {
            text += "(none)";
            continue;
        }
        const std::string uri = item.contact->getUri();
        text += uri.empty() ? item.contact->getDisplayName() : uri;
    }
    return text;
}

CommandManagerImpl::CommandManagerImpl() {
    for (const char* name : kClientCommands) {
        m_commands.emplace(name, std::make_unique<ClientCommand>(name));
        m_clientCommands.insert(name);
    }
}

CommandManagerImpl::~CommandManagerImpl() = default;

// Takes ownership of the pointer, so the caller must not delete it. Null is ignored and not
// recorded.
void CommandManagerImpl::addCommand(Command* command) {
    if (!command) return;
    std::unique_ptr<Command> owned(command);
    std::string name = owned->getName();
    record("command.add", {{"name", name}});
    // From here on the name counts as foreign, even if it was one of the client's, so
    // removeForeignCommands will delete this command.
    m_clientCommands.erase(name);
    m_commands[name] = std::move(owned);  // a second registration replaces the first
}

// The removal is recorded even when no such command exists. A client command removed here comes
// back with the next removeForeignCommands.
void CommandManagerImpl::removeCommandByName(const std::string& name) {
    record("command.remove", {{"name", name}});
    m_commands.erase(name);
    m_clientCommands.erase(name);
}

void CommandManagerImpl::runCommandByName(const std::string& name,
                                          std::shared_ptr<OrlimSelectionContextStruct> context) {
    std::vector<std::pair<std::string, std::string>> fields{{"name", name}};
    if (context) {
        fields.emplace_back("reset", context->resetFlag ? "1" : "0");
        fields.emplace_back("properties", describeProperties(context->contextProperties));
    }
    // Looked up before recording, so that the line can say whether the command was found and still
    // precede whatever the command itself records. An unknown name runs nothing.
    auto it = m_commands.find(name);
    fields.emplace_back("found", it == m_commands.end() ? "0" : "1");
    record("command.run", std::move(fields));
    if (it != m_commands.end()) it->second->execute(std::move(context));
}

void CommandManagerImpl::runCommandByNameAsync(const std::string& name,
                                               std::shared_ptr<OrlimSelectionContextStruct> context) {
    record("command.runAsync", {{"name", name}});
    // The lookup happens when the posted task runs, so a command removed in the meantime is
    // recorded as not found. The name is copied because the caller's string may be gone by then.
    MessageLoop::instance().post([this, name, context = std::move(context)]() mutable {
        runCommandByName(name, std::move(context));
    });
}

bool CommandManagerImpl::hasCommand(const std::string& name) const { return m_commands.count(name) > 0; }

// Works in two steps: it first erases each command whose name is not in the client's set, then
// recreates the client commands that were replaced or removed.
void CommandManagerImpl::removeForeignCommands() {
    for (auto it = m_commands.begin(); it != m_commands.end();) {
        if (m_clientCommands.count(it->first))
            ++it;
        else
            it = m_commands.erase(it);
    }
    for (const char* name : kClientCommands)
        if (!m_commands.count(name)) {
            m_commands.emplace(name, std::make_unique<ClientCommand>(name));
            m_clientCommands.insert(name);
        }
}

CommandManagerImpl& commandManager() {
    static CommandManagerImpl manager;
    return manager;
}

}  // namespace client

CommandManager* CommandManager::instance() { return &client::commandManager(); }
