// SPDX-License-Identifier: GPL-3.0-or-later
// The single source of the texts a person sees. The manager reads a language
// document (the built-in one is the program resource "LNG"), picks the start
// language from the user's locale, serves numbered messages with a fall-back
// to English, and puts the texts of a window section onto a window's objects,
// again whenever the language changes.
//
// Threads: text(), currentName() and describe() may be called from any
// thread; translate() and setLanguage() run on the main thread only, and
// setLanguage() while no worker runs (it changes which language text()
// answers from, never the languages themselves).
#pragma once

#include "language/TranslationTable.h"
#include "language/XMLNode.h"

#include <QByteArray>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

namespace Language {

// A failure of the language support, with the message a person may see.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// What the manager does when its document is unusable (no document, or no
// language named English): it shows the error, then ends the process with
// exit code -1. The program shows a message box (forms/LanguageWidgets.h);
// tests record the calls.
class Failure {
public:
    virtual ~Failure() = default;
    virtual void showError(const QString& caption, const QString& text) = 0;
    // The program's never returns. Should it return, the manager is left
    // without languages: text() answers "#error - string not found!" and
    // translate() does nothing.
    virtual void exitProcess(int code) = 0;
};

// Writes the error to stderr and exits: for programs without windows.
class ConsoleFailure final : public Failure {
public:
    void showError(const QString& caption, const QString& text) override;
    [[noreturn]] void exitProcess(int code) override;
};

} // namespace Language

// One `language` element of the document: its name, the meta data and the
// numbered messages, already unescaped.
class TLanguage {
public:
    // Throws Language::Error for a null node, or when a message id is not a
    // decimal integer.
    explicit TLanguage(const TXMLNode* node);

    const QString& name() const { return m_name; }
    const QString& author() const { return m_author; }
    const QString& version() const { return m_version; }
    // The language's element, owned by the manager's document.
    const TXMLNode* node() const { return m_node; }
    // Where an id occurs twice, the later key's text.
    const std::map<qint32, QString>& messages() const { return m_messages; }
    // The message's text, or null.
    const QString* message(qint32 id) const;

private:
    QString m_name;
    QString m_author;
    QString m_version;
    std::map<qint32, QString> m_messages;
    const TXMLNode* m_node = nullptr;
};

class TLanguageManager : public QObject {
    Q_OBJECT

public:
    // The answer of text() for an id that no language holds.
    static const QString notFound;

    // The bytes of the program resource `name`; "LNG" is the built-in language
    // document. Empty when there is no such resource.
    static QByteArray resource(const QString& name = QStringLiteral("LNG"));

    // Parses `document` and picks the start language: the language named like
    // `locale`'s language in English (for a German locale: "German"), ignoring
    // case, or else English. Without a document or without a language named
    // English, calls `failure` (see Language::Failure); it is not kept.
    // Throws Language::Error when a message id is not a decimal integer.
    TLanguageManager(const QByteArray& document, const QLocale& locale, Language::Failure& failure,
                     QObject* parent = nullptr);
    ~TLanguageManager() override;

    // The process-wide manager, set by the program once it made it; null
    // before that. The caller keeps ownership.
    static TLanguageManager* instance();
    static void setInstance(TLanguageManager* manager);

    // The message `id` of the current language, else of English, else
    // "#error - string not found!".
    QString text(qint32 id) const;

    // Applies the section named by the component's class name (without
    // namespace) to the component and its objects through `table`: the English
    // section first, then the current language's, so that keys the current
    // language lacks keep their English texts. Keys that name no object of the
    // component, or a property that `table` does not serve, are ignored.
    // Remembers the component (once; with the latest table) so that
    // setLanguage() translates it again, and forgets it when it is destroyed.
    void translate(QObject* component, const Language::TranslationTable& table);

    // Makes the language `name` (ignoring case) current, translates every
    // remembered component again in the order they were first translated,
    // then emits changed(). Nothing happens when it is current already.
    // Throws Language::Error for an unknown name; the current language stays.
    void setLanguage(const QString& name);

    QString currentName() const;
    // "Language \"<name>\" (by <author>) loaded..." for the current language.
    QString describe() const;
    // The language names in menu order (by lower-cased name).
    QStringList names() const;

    // The language of this name, ignoring case, or null.
    const TLanguage* language(const QString& name) const;
    const TLanguage* defaultLanguage() const { return m_default; }
    const TLanguage* currentLanguage() const { return m_current.load(std::memory_order_acquire); }

signals:
    // The current language changed (after the components were translated).
    void changed();

private:
    struct Registered {
        QObject* component;
        Language::TranslationTable table;
    };

    void apply(QObject* component, const TXMLNode* section,
               const Language::TranslationTable& table) const;
    void translateOnce(QObject* component, const Language::TranslationTable& table) const;

    std::unique_ptr<TXMLNode> m_document;
    std::map<QString, std::unique_ptr<TLanguage>> m_languages;
    const TLanguage* m_default = nullptr;
    std::atomic<const TLanguage*> m_current{nullptr};
    std::vector<Registered> m_translated;
};
