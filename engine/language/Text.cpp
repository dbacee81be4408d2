// SPDX-License-Identifier: GPL-3.0-or-later
#include "language/Text.h"

#include "language/LanguageManager.h"

#include <QLocale>

#include <algorithm>
#include <stdexcept>

namespace {

// The built-in document is part of the program, so failing to read it is a
// build fault, not a user's problem.
class ThrowingFailure final : public Language::Failure {
public:
    void showError(const QString& caption, const QString& text) override {
        message_ = caption + QStringLiteral(": ") + text;
    }
    [[noreturn]] void exitProcess(int) override {
        throw std::runtime_error(message_.toStdString());
    }

private:
    QString message_;
};

const TLanguageManager& builtInEnglish() {
    // Made once, on first use, and kept for the process: the texts are read
    // from any thread and never change.
    static const TLanguageManager* const english = [] {
        ThrowingFailure failure;
        return new TLanguageManager(TLanguageManager::resource(), QLocale::c(), failure);
    }();
    return *english;
}

} // namespace

QString languageText(std::int32_t id) {
    if (const TLanguageManager* manager = TLanguageManager::instance()) {
        return manager->text(id);
    }
    return builtInEnglish().text(id);
}

QString fillIn(QString text, const QStringList& values) {
    qsizetype from = 0;
    for (const QString& value : values) {
        const qsizetype s = text.indexOf(QStringLiteral("%s"), from);
        const qsizetype d = text.indexOf(QStringLiteral("%d"), from);
        const qsizetype at = s < 0 ? d : (d < 0 ? s : std::min(s, d));
        if (at < 0) {
            break;
        }
        text.replace(at, 2, value);
        from = at + value.size();
    }
    return text;
}
