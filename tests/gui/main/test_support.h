// SPDX-License-Identifier: GPL-3.0-or-later
// A main window over a temporary data directory and program folder, with
// dialogs that answer from a script instead of waiting for a person.
#pragma once

#include "Dialogs.h"
#include "TFormMain.h"

#include "language/LanguageManager.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace MainTest {

// Failures the application object caught in event handlers.
inline QStringList& reportedFailures() {
    static QStringList failures;
    return failures;
}

class RecordingFailure final : public Language::Failure {
public:
    void showError(const QString& caption, const QString& text) override {
        calls << caption + u'|' + text;
    }
    void exitProcess(int code) override { calls << QStringLiteral("exit %1").arg(code); }
    QStringList calls;
};

// Records every message box as "kind|caption|text" and answers questions
// from a queue (Yes when it is empty).
class ScriptedDialogs : public Dialogs {
public:
    void information(QWidget*, const QString& caption, const QString& text) override {
        shown << QStringLiteral("information|") + caption + u'|' + text;
    }
    void error(QWidget*, const QString& caption, const QString& text) override {
        shown << QStringLiteral("error|") + caption + u'|' + text;
    }
    bool question(QWidget*, const QString& caption, const QString& text, bool defaultYes) override {
        shown << QStringLiteral("question|") + caption + u'|' + text +
                     (defaultYes ? QStringLiteral("|Yes") : QStringLiteral("|No"));
        if (answers.empty()) {
            return true;
        }
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::optional<QString> askText(QWidget*, const QString& caption, const QString&) override {
        shown << QStringLiteral("ask|") + caption;
        return textAnswer;
    }
    int runDialog(QDialog& dialog) override {
        shown << QStringLiteral("dialog|") + dialog.metaObject()->className();
        return dialogRunner ? dialogRunner(dialog) : int(QDialog::Rejected);
    }
    bool openUrl(const QUrl& url) override {
        opened << url;
        return true;
    }

    // The message boxes of one kind ("error", "information", ...).
    QStringList of(const QString& kind) const {
        QStringList result;
        for (const QString& entry : shown) {
            if (entry.startsWith(kind + u'|')) {
                result << entry.mid(kind.size() + 1);
            }
        }
        return result;
    }

    QStringList shown;
    std::deque<bool> answers;
    std::optional<QString> textAnswer;
    std::function<int(QDialog&)> dialogRunner;
    QList<QUrl> opened;
};

// Runs `run` from the modal loop of a dialog about to be shown, not before:
// a window's first drawing may already dispatch events (the information panel
// shows its texts at once), and a dialog ended there, before its loop
// started, would leave the loop waiting for good.
inline void whenModal(QWidget& dialog, const std::function<void()>& run,
                      int outerLevel = QThread::currentThread()->loopLevel()) {
    QTimer::singleShot(0, &dialog, [&dialog, outerLevel, run] {
        if (QThread::currentThread()->loopLevel() > outerLevel) {
            run();
        } else {
            whenModal(dialog, run, outerLevel);
        }
    });
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(data.isValid());
        ASSERT_TRUE(program.isValid());
    }
    void TearDown() override { close(); }

    // Writes the settings file before the window opens.
    void writeSettings(const QByteArray& content) { writeFile(settingsFile(), content); }
    QString settingsFile() const { return data.filePath(QStringLiteral("dorvane.ini")); }
    static void writeFile(const QString& path, const QByteArray& content) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }
    static QByteArray readFile(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    TFormMain& open() {
        close();
        TFormMain::Setup setup;
        setup.dataDirectory = data.path();
        setup.programDirectory = program.path();
        setup.dialogs = &dialogs;
        setup.cacheFailure = &cacheFailure;
        window = std::make_unique<TFormMain>(setup);
        return *window;
    }
    // Destroys the window, which saves the settings.
    void close() { window.reset(); }

    template <class T>
    T* child(const char* name) const {
        T* found = window->findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // A folder (with its parents) below the data directory's sibling area.
    QString folder(const QString& relative) {
        const QString path = files.filePath(relative);
        EXPECT_TRUE(QDir().mkpath(path));
        return path;
    }

    QTemporaryDir data;
    QTemporaryDir program;
    QTemporaryDir files;
    ScriptedDialogs dialogs;
    RecordingFailure cacheFailure;
    std::unique_ptr<TFormMain> window;
};

} // namespace MainTest
