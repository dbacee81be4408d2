// SPDX-License-Identifier: GPL-3.0-or-later
// The deletion rules in the window: what they pick is marked and named, and S
// deletes exactly that file, or nothing when nothing was picked.
#include "compare/TFormCompareImages.h"
#include "compare_support.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

const QStringList ruleTexts{
    "None",       "Smaller File", "Bigger File", "Lower resolution", "Higher resolution",
    "Newer File", "Older File",   "Left File",   "Right File"};

// The rule texts in the order of codes.
QStringList textsOf(const QList<std::int32_t>& codes) {
    QStringList texts;
    for (const std::int32_t code : codes) {
        texts.append(ruleTexts.at(code));
    }
    return texts;
}

class CompareRules : public CompareFolder {};

TEST_F(CompareRules, TheRulesPickAndSDeletesThePickedFile) {
    struct Case {
        const char* what;
        QList<std::int32_t> codes;
        bool copies; // the candidate is a copy of the first file
        QString label;
        QStringList trash; // after S
    };
    const Case cases[] = {
        {"None on top", {0, 1, 2, 3, 4, 5, 6, 7, 8}, false, "None", {}},
        {"Left File", {7, 0, 1, 2, 3, 4, 5, 6, 8}, false, "Left File", {"a.jpg"}},
        {"Right File", {8, 0, 1, 2, 3, 4, 5, 6, 7}, false, "Right File", {"b.jpg"}},
        {"copies with None on top", {0, 1, 2, 3, 4, 5, 6, 7, 8}, true, "Identical", {"b.jpg"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(pics_).removeRecursively();
        QDir(dataHome_ + "/Trash").removeRecursively();
        ASSERT_TRUE(QDir().mkpath(pics_));
        TMatrix& first = picture("photo-aqua.jpg", "a.jpg");
        TMatrix& second = picture(c.copies ? "photo-aqua.jpg" : "photo-garden.jpg", "b.jpg");
        CompareOptions options;
        options.ruleCodes = c.codes;
        options.ruleTexts = textsOf(c.codes);
        TFormCompareImages window(host_, options, first, {{&second, 1}});
        window.open();
        auto* label = window.findChild<QLabel*>("LabelSAO");
        // The checksums decide whether copies are identical.
        ASSERT_TRUE(QTest::qWaitFor([&] { return label->text() == c.label; }, 60000))
            << label->text().toStdString();
        const bool picked = !c.trash.isEmpty();
        EXPECT_EQ(window.findChild<QPushButton*>("ButtonSAO")->isEnabled(), picked);
        EXPECT_EQ(window.findChild<QLabel*>("ImgSAO1")->isVisibleTo(&window),
                  c.trash == QStringList{"a.jpg"});
        EXPECT_EQ(window.findChild<QLabel*>("ImgSAO2")->isVisibleTo(&window),
                  c.trash == QStringList{"b.jpg"});

        QTest::keyClick(&window, Qt::Key_S);
        EXPECT_EQ(trashed(), c.trash);
        EXPECT_EQ(window.counts().deleted, c.trash.size());
        EXPECT_EQ(window.isVisible(), !picked);
    }
}

} // namespace
