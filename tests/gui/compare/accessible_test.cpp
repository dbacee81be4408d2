// SPDX-License-Identifier: GPL-3.0-or-later
// The compare window through its accessibility tree, as a screen reader
// meets it: every control has a name in each language, the picture-only
// buttons, icons and rule markers included, the facts say what they show,
// and each candidate preview names its file and whether it is selected.
#include "LanguageWidgets.h"
#include "accessible_tree.h"
#include "compare/TFormCompareImages.h"
#include "compare_support.h"
#include "key_lookup.h"
#include "language/LanguageManager.h"

#include "review/TFrmPreview.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

using KeyLookup::NoFailure;

class CompareAccessible : public CompareFolder {};

TEST_F(CompareAccessible, EveryControlHasANameInEachLanguage) {
    TMatrix& first = picture("photo-aqua.jpg", "a.jpg");
    TMatrix& b = picture("photo-garden.jpg", "b.jpg");
    TMatrix& c = picture("photo-lady-bird.jpg", "c.jpg");
    CompareOptions options;
    // "Left File" on top: the first file's marker shows.
    options.ruleCodes = {7, 0, 1, 2, 3, 4, 5, 6, 8};
    options.ruleTexts = {
        "Left File",         "None",       "Smaller File", "Bigger File", "Lower resolution",
        "Higher resolution", "Newer File", "Older File",   "Right File"};
    TFormCompareImages window(host_, options, first, {{&b, 2}, {&c, 5}});

    NoFailure failure;
    TLanguageManager manager(TLanguageManager::resource(), QLocale(QLocale::English), failure);
    TLanguageManager::setInstance(&manager);
    const std::unique_ptr<TLanguageManager, void (*)(TLanguageManager*)> unset(
        &manager, [](TLanguageManager*) { TLanguageManager::setInstance(nullptr); });
    window.open();
    auto* marker = window.findChild<QLabel*>("ImgSAO1");
    ASSERT_TRUE(QTest::qWaitFor([&] { return marker->isVisibleTo(&window); }, 60000));

    for (const QString& language : {QStringLiteral("English"), QStringLiteral("German")}) {
        SCOPED_TRACE(language.toStdString());
        manager.setLanguage(language);
        manager.translate(&window, Language::widgetTable());
        EXPECT_EQ(AccessibleTree::unnamed(&window), QStringList());

        // Picture-only buttons are named by their hints in the language shown.
        for (const char* name : {"ButtonSmall", "ButtonFull", "ButtonDelete1", "ButtonDelete2",
                                 "ButtonSwap1", "ButtonSwap2", "ButtonDeleteAll", "ButtonSAO"}) {
            auto* button = window.findChild<QPushButton*>(name);
            ASSERT_NE(button, nullptr) << name;
            EXPECT_FALSE(button->toolTip().isEmpty()) << name;
            EXPECT_EQ(AccessibleTree::nameOf(button), button->toolTip()) << name;
        }
        // The marker names the rule that picked its file.
        EXPECT_TRUE(
            AccessibleTree::nameOf(marker).contains(window.findChild<QLabel*>("LabelSAO")->text()))
            << AccessibleTree::nameOf(marker).toStdString();
    }
}

TEST_F(CompareAccessible, FactsAndPreviewsSayWhatTheyShow) {
    TMatrix& first = picture("photo-aqua.jpg", "a.jpg");
    TMatrix& b = picture("photo-garden.jpg", "b.jpg");
    TMatrix& c = picture("photo-lady-bird.jpg", "c.jpg");
    TFormCompareImages window(host_, {}, first, {{&b, 2}, {&c, 5}});
    window.open();

    // The facts: each value read as it is shown, with its caption.
    auto* size = window.findChild<QLabel*>("ValueSize2");
    ASSERT_FALSE(size->text().isEmpty());
    EXPECT_TRUE(AccessibleTree::nameOf(size).contains(size->text()));
    EXPECT_EQ(AccessibleTree::nameOf(window.findChild<QLabel*>("LabelComp")), QStringLiteral("2"));
    // The icons name the file they stand for.
    EXPECT_TRUE(AccessibleTree::nameOf(window.findChild<QLabel*>("Icon1")).contains("a.jpg"));
    EXPECT_TRUE(AccessibleTree::nameOf(window.findChild<QLabel*>("Icon2")).contains("b.jpg"));

    // Each preview is a list item named after its file; only the one shown
    // is selected.
    const QList<TFrmPreview*> previews = window.findChildren<TFrmPreview*>();
    ASSERT_EQ(previews.size(), 2);
    const auto namesFollowSelection = [&previews](const QString& selectedFile) {
        for (TFrmPreview* preview : previews) {
            const QString file = QFileInfo(preview->path()).fileName();
            SCOPED_TRACE(file.toStdString());
            QAccessibleInterface* node = QAccessible::queryAccessibleInterface(preview);
            ASSERT_NE(node, nullptr);
            EXPECT_EQ(node->role(), QAccessible::ListItem);
            EXPECT_EQ(node->text(QAccessible::Name), file);
            EXPECT_EQ(node->text(QAccessible::Description), preview->path());
            EXPECT_TRUE(node->state().selectable);
            EXPECT_EQ(bool(node->state().selected), file == selectedFile);
        }
    };
    namesFollowSelection(QStringLiteral("b.jpg"));
    window.selectCandidate(1);
    namesFollowSelection(QStringLiteral("c.jpg"));
    EXPECT_TRUE(AccessibleTree::nameOf(window.findChild<QLabel*>("Icon2")).contains("c.jpg"));
}

} // namespace
