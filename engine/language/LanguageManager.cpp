// SPDX-License-Identifier: GPL-3.0-or-later
#include "language/LanguageManager.h"

#include <QFile>
#include <QLoggingCategory>
#include <QPointer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

// The document is compiled into the engine library; a static library's
// resources must be registered by hand before the first lookup. Declared at
// global scope, as the registration function is.
static void initLanguageResource() {
    // The initializer of a function-local static runs once even when several threads call at the
    // same time, so the resource is registered a single time however many lookups pass through
    // here.
    static const bool done = [] {
        Q_INIT_RESOURCE(language);
        return true;
    }();
    (void)done;
}

// Ignored keys are reported at debug level, which is off unless enabled
// (QT_LOGGING_RULES="dorvane.language.debug=true").
Q_LOGGING_CATEGORY(lcLanguage, "dorvane.language", QtInfoMsg)

namespace Language {

void ConsoleFailure::showError(const QString& caption, const QString& text) {
    // Caption and text each end with a newline on stderr, both converted to UTF-8.
    std::fprintf(stderr, "%s\n%s\n", qUtf8Printable(caption), qUtf8Printable(text));
}

void ConsoleFailure::exitProcess(int code) {
    // std::exit runs atexit handlers and static destructors and never returns, which the
    // [[noreturn]] declaration relies on.
    std::exit(code);
}

} // namespace Language

namespace {

// Backs instance() and setInstance(); the release store pairs with the acquire load, so a thread
// that sees the pointer also sees the finished manager.
std::atomic<TLanguageManager*> processManager{nullptr};

// The first object below `owner` with this name, ignoring case: the direct
// children first, then each child's objects in turn (as QObject::findChild).
QObject* findOwned(const QObject* owner, QStringView name) {
    const QObjectList& children = owner->children();
    for (QObject* child : children) {
        if (child->objectName().compare(name, Qt::CaseInsensitive) == 0) {
            return child;
        }
    }
    // Only after every direct child failed to match does the search go down, child by child; a
    // grandchild named like a later direct child therefore loses to that child.
    for (QObject* child : children) {
        if (QObject* found = findOwned(child, name)) {
            return found;
        }
    }
    return nullptr;
}

QString sectionName(const QObject* component) {
    const QString name = QString::fromLatin1(component->metaObject()->className());
    const qsizetype colons = name.lastIndexOf(QLatin1String("::"));
    // For a class name such as "Forms::TMainForm", lastIndexOf finds the colons at 5 and mid(7)
    // gives "TMainForm"; a name without colons is kept whole.
    return colons >= 0 ? name.mid(colons + 2) : name;
}

// A key id is a property path: a property of the component, or object names
// separated by dots, each searched below the previous object, and then the
// property of the last one.
void applyKey(QObject* component, const QString& path, const QString& text,
              const Language::TranslationTable& table) {
    QObject* target = component;
    QStringView rest(path);
    for (qsizetype dot = rest.indexOf(u'.'); dot >= 0; dot = rest.indexOf(u'.')) {
        const QStringView head = rest.left(dot);
        // An empty segment, as in ".text" or "a..text", ends the key; a path without dots targets
        // the component itself.
        target = head.isEmpty() ? nullptr : findOwned(target, head);
        if (target == nullptr) {
            qCDebug(lcLanguage) << "no object for key" << path << "in" << component;
            return;
        }
        rest = rest.mid(dot + 1);
    }
    // The table answers false for a property it does not serve; like a missing object, this is
    // only logged at debug level.
    if (!table.apply(target, rest.toString(), text)) {
        qCDebug(lcLanguage) << "no property for key" << path << "in" << component;
    }
}

} // namespace

TLanguage::TLanguage(const TXMLNode* node) : m_node(node) {
    // Checked before anything is read from the node.
    if (node == nullptr) {
        throw Language::Error(QStringLiteral("Invalid LangNode supplied!"));
    }
    m_name = node->attribute(QStringLiteral("name"));
    // The meta block and its entries are optional; absent ones leave author and version empty.
    if (const TXMLNode* meta = node->byId(QStringLiteral("meta"))) {
        if (const TXMLNode* author = meta->byId(QStringLiteral("author"))) {
            m_author = author->text();
        }
        if (const TXMLNode* version = meta->byId(QStringLiteral("version"))) {
            m_version = version->text();
        }
    }
    if (const TXMLNode* resources = node->byId(QStringLiteral("resources"))) {
        for (const TXMLNode* key : resources->elementsNamed(QStringLiteral("key"))) {
            const QString idText = key->attribute(QStringLiteral("id"));
            bool ok = false;
            // Base 10 only, so a hexadecimal or empty id fails and throws out of the manager's
            // constructor too.
            const qint32 id = idText.toInt(&ok, 10);
            if (!ok) {
                throw Language::Error(
                    QStringLiteral("'%1' is not a valid integer value").arg(idText));
            }
            // A later key with the same id replaces the earlier text.
            m_messages.insert_or_assign(id, Language::unescape(key->text()));
        }
    }
}

const QString* TLanguage::message(qint32 id) const {
    const auto it = m_messages.find(id);
    return it != m_messages.end() ? &it->second : nullptr;
}

const QString TLanguageManager::notFound = QStringLiteral("#error - string not found!");

QByteArray TLanguageManager::resource(const QString& name) {
    initLanguageResource();
    QFile file(QStringLiteral(":/language/") + name);
    // A missing resource gives an empty array, which the constructor treats as no document.
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll();
}

TLanguageManager::TLanguageManager(const QByteArray& document, const QLocale& locale,
                                   Language::Failure& failure, QObject* parent)
    : QObject(parent) {
    // An empty document is never parsed; m_default stays null and the failure path below runs.
    if (!document.isEmpty()) {
        m_document = TXMLNode::parse(document);
    }
    if (m_document) {
        for (const TXMLNode* node : m_document->elementsNamed(QStringLiteral("language"))) {
            auto language = std::make_unique<TLanguage>(node);
            // Keys are lower-cased so language() matches ignoring case and the map's order is the
            // menu order of names().
            const QString key = language->name().toLower();
            m_languages.insert_or_assign(key, std::move(language));
        }
        m_default = language(QStringLiteral("english"));
    }
    // When exitProcess returns, m_current stays null: text() then answers notFound and translate()
    // returns at once.
    if (m_default == nullptr) {
        failure.showError(QStringLiteral("Error!"),
                          QStringLiteral("Cannot load the language resource!\n\n"
                                         "Program will terminate now!"));
        failure.exitProcess(-1);
        return;
    }

    // The locale's language in English, compared ignoring case with each language's name; the
    // first match in key order wins, else English stays.
    const QString wanted = QLocale::languageToString(locale.language());
    const TLanguage* start = m_default;
    for (const auto& [key, lang] : m_languages) {
        if (lang->name().compare(wanted, Qt::CaseInsensitive) == 0) {
            start = lang.get();
            break;
        }
    }
    m_current.store(start, std::memory_order_release);
}

TLanguageManager::~TLanguageManager() {
    TLanguageManager* self = this;
    // Clears the process-wide pointer only when it still names this manager, so destroying an
    // unregistered manager leaves another's registration in place.
    processManager.compare_exchange_strong(self, nullptr);
}

TLanguageManager* TLanguageManager::instance() {
    return processManager.load(std::memory_order_acquire);
}

void TLanguageManager::setInstance(TLanguageManager* manager) {
    processManager.store(manager, std::memory_order_release);
}

QString TLanguageManager::text(qint32 id) const {
    const TLanguage* current = currentLanguage();
    if (current != nullptr) {
        if (const QString* found = current->message(id)) {
            return *found;
        }
    }
    // English is searched only when it is not already the current language.
    if (m_default != nullptr && m_default != current) {
        if (const QString* found = m_default->message(id)) {
            return *found;
        }
    }
    return notFound;
}

void TLanguageManager::apply(QObject* component, const TXMLNode* section,
                             const Language::TranslationTable& table) const {
    if (section == nullptr) {
        return;
    }
    for (const TXMLNode* key : section->elementsNamed(QStringLiteral("key"))) {
        const QString& text = key->text();
        // Empty texts are skipped, so an empty key in the current language keeps the English text
        // applied before it.
        if (!text.isEmpty()) {
            applyKey(component, key->attribute(QStringLiteral("id")), text, table);
        }
    }
}

void TLanguageManager::translateOnce(QObject* component,
                                     const Language::TranslationTable& table) const {
    const QString section = sectionName(component);
    // m_default is not null here: translate() checks it, and setLanguage() only revisits
    // components that translate() registered.
    apply(component, m_default->node()->byId(section), table);
    const TLanguage* current = currentLanguage();
    // When the current language is English, the section is applied once.
    if (current != nullptr && current != m_default) {
        apply(component, current->node()->byId(section), table);
    }
}

void TLanguageManager::translate(QObject* component, const Language::TranslationTable& table) {
    if (component == nullptr || m_default == nullptr) {
        return;
    }
    // The texts are applied before registration; a component already known only gets its table
    // replaced, so the destroyed connection below is made once per component.
    translateOnce(component, table);
    const auto known =
        std::find_if(m_translated.begin(), m_translated.end(),
                     [component](const Registered& r) { return r.component == component; });
    if (known != m_translated.end()) {
        known->table = table;
        return;
    }
    m_translated.push_back(Registered{component, table});
    // The connection's context is the manager, so it is dropped when the manager goes first.
    connect(component, &QObject::destroyed, this, [this](QObject* gone) {
        std::erase_if(m_translated, [gone](const Registered& r) { return r.component == gone; });
    });
}

void TLanguageManager::setLanguage(const QString& name) {
    const TLanguage* next = language(name);
    // An unknown name throws before anything changes; the current language is left as it was.
    if (next != nullptr && next == currentLanguage()) {
        return;
    }
    if (next == nullptr) {
        throw Language::Error(QStringLiteral("Cannot change Language to file: ") + name +
                              QStringLiteral("\nFile was not found in available lanuages list!"));
    }
    // Stored before the components are revisited, so translateOnce reads the new language.
    m_current.store(next, std::memory_order_release);

    // A translation may destroy objects; only components still alive are
    // translated again, each with its table as registered.
    std::vector<QPointer<QObject>> components;
    // QPointer copies of the list, because a translation may destroy a component, whose destroyed
    // slot erases it from m_translated while this loop runs.
    components.reserve(m_translated.size());
    for (const Registered& r : m_translated) {
        components.emplace_back(r.component);
    }
    for (const QPointer<QObject>& component : components) {
        if (component.isNull()) {
            continue;
        }
        // Looked up again each time, since erasures may have moved entries; the table is copied
        // for the same reason.
        const auto it = std::find_if(m_translated.begin(), m_translated.end(),
                                     [&](const Registered& r) { return r.component == component; });
        if (it != m_translated.end()) {
            const Language::TranslationTable table = it->table;
            translateOnce(component, table);
        }
    }
    // Emitted once, after every surviving component carries the new texts.
    emit changed();
}

QString TLanguageManager::currentName() const {
    const TLanguage* current = currentLanguage();
    return current != nullptr ? current->name() : QString();
}

QString TLanguageManager::describe() const {
    const TLanguage* current = currentLanguage();
    // Without a current language both the name and the author are left empty.
    return QStringLiteral("Language \"%1\" (by %2) loaded...")
        .arg(current != nullptr ? current->name() : QString(),
             current != nullptr ? current->author() : QString());
}

QStringList TLanguageManager::names() const {
    QStringList out;
    // Map order is by lower-cased name, not by the order in the document.
    for (const auto& [key, lang] : m_languages) {
        out.append(lang->name());
    }
    return out;
}

const TLanguage* TLanguageManager::language(const QString& name) const {
    const auto it = m_languages.find(name.toLower());
    return it != m_languages.end() ? it->second.get() : nullptr;
}
