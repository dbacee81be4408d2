// SPDX-License-Identifier: GPL-3.0-or-later
// Folders dropped from the desktop: the addresses, and drops on the real list.
#include "folder_box_support.h"
#include "folders/DroppedPaths.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QUrl>

#include <memory>

namespace {

// Only file addresses with no host or with localhost give a path, percent-decoded: %20 becomes a
// space and %C3%BC the UTF-8 bytes of ü. Another host, the other schemes and mailto give nothing.
// hasLocalPath agrees with localPathsOf being non-empty.
TEST(DroppedPaths, OnlyLocalAddressesGivePaths) {
    const struct {
        const char* url;
        const char* path; // empty: left out
    } cases[] = {
        {"file:///pics/2009", "/pics/2009"},
        {"file:///pics/with%20space", "/pics/with space"},
        {"file:///pics/%C3%BCber", "/pics/\xC3\xBC"
                                   "ber"},
        {"file://localhost/pics", "/pics"},
        {"file://server/share/pics", ""}, // another machine's folder
        {"http://example.com/pics", ""},
        {"https://example.com/a.jpg", ""},
        {"ftp://example.com/pics", ""},
        {"smb://server/share", ""},
        {"mailto:someone@example.com", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // Each address is checked alone in a one-item list.
        const QList<QUrl> urls{QUrl(QString::fromUtf8(c.url))};
        const QString path = QString::fromUtf8(c.path);
        EXPECT_EQ(Folders::localPathsOf(urls), path.isEmpty() ? QStringList() : QStringList{path});
        EXPECT_EQ(Folders::hasLocalPath(urls), !path.isEmpty());
    }
}

class FolderBoxDrop : public FolderBoxTest {
protected:
    // Addresses starting with "/" go through fromLocalFile, which percent-encodes them; anything
    // else is parsed as written.
    std::unique_ptr<QMimeData> urls(const QStringList& addresses) {
        auto data = std::make_unique<QMimeData>();
        QList<QUrl> list;
        for (const QString& address : addresses) {
            list << (address.startsWith('/') ? QUrl::fromLocalFile(address) : QUrl(address));
        }
        data->setUrls(list);
        return data;
    }

    // A drag over the list that ends in a drop, as the platform delivers it;
    // returns whether the drop was accepted. Pending events (the queued
    // reading of the drop) are processed afterwards.
    bool drag(const QMimeData& data, Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction,
              Qt::DropAction* chosen = nullptr) {
        // Drag events go to the viewport, where a scroll area's view receives them, not to the
        // list widget itself.
        QWidget* viewport = list()->viewport();
        const QPoint at(10, 10);
        // Enter, move and drop are sent synchronously in a real drag's order. The drop counts as
        // accepted only if all three events were accepted.
        QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &enter);
        QDragMoveEvent move(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &move);
        QDropEvent drop(QPointF(at), actions, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &drop);
        if (chosen != nullptr) {
            *chosen = drop.dropAction();
        }
        // Runs the queued reading of the drop, so rows() and folders() already show what was
        // added.
        QCoreApplication::processEvents();
        return enter.isAccepted() && move.isAccepted() && drop.isAccepted();
    }
};

// Of the six addresses only existing folders are kept. The file, the removed folder and the web
// address are left out. "a/" counts as a, so a appears once, and the rows come out as a, b
// although b was dropped first.
TEST_F(FolderBoxDrop, OnlyExistingLocalFoldersAreTaken) {
    const QString a = folder("a");
    const QString b = folder("b");
    const QString vanished = folder("vanished");
    ASSERT_TRUE(QDir(vanished).removeRecursively());
    const QString file = temp.path() + "/picture.jpg";
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    }
    box.setAccepting(true);
    const auto data = urls({b, file, vanished, "http://example.com/pics", a, a + "/"});
    Qt::DropAction chosen = Qt::IgnoreAction;
    // Copy and move are both offered, and the box picks copy.
    EXPECT_TRUE(drag(*data, Qt::CopyAction | Qt::MoveAction, &chosen));
    EXPECT_EQ(chosen, Qt::CopyAction) << "a move would have the source remove its folders";
    EXPECT_EQ(rows(), (QStringList{a, b}));
    EXPECT_EQ(box.folders(), (QStringList{a, b}));
}

TEST_F(FolderBoxDrop, NothingIsTakenWhileNotAccepting) {
    // accepting() is false on a new box and again after being switched on and off; both drags are
    // refused and no row appears.
    const auto data = urls({folder("a")});
    EXPECT_FALSE(box.accepting()) << "a new box takes no drops";
    EXPECT_FALSE(drag(*data));
    box.setAccepting(true);
    box.setAccepting(false);
    EXPECT_FALSE(drag(*data));
    EXPECT_TRUE(rows().isEmpty());
}

TEST_F(FolderBoxDrop, AddressesWithoutALocalPathAreRefused) {
    box.setAccepting(true);
    // Web addresses and plain text naming a path are both refused; only URLs with a local path are
    // taken.
    const auto web = urls({"http://example.com/pics", "https://example.com/a.jpg"});
    EXPECT_FALSE(drag(*web));
    QMimeData text;
    text.setText(QStringLiteral("/tmp"));
    EXPECT_FALSE(drag(text));
    // Only a move offered: taken as a link, never as a move.
    const QString a = folder("a");
    Qt::DropAction chosen = Qt::IgnoreAction;
    // With only Move offered the drop of an existing folder is refused. Adding Link lets it be
    // taken as a link.
    EXPECT_FALSE(drag(*urls({a}), Qt::MoveAction, &chosen));
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_TRUE(drag(*urls({a}), Qt::MoveAction | Qt::LinkAction, &chosen));
    EXPECT_EQ(chosen, Qt::LinkAction);
    EXPECT_EQ(rows(), QStringList{a});
}

TEST_F(FolderBoxDrop, TenThousandFoldersAtOnce) {
    QStringList made;
    // Names are zero-padded to five digits ("many/00042") so their text order is the creation
    // order that rows() is compared with.
    for (int i = 0; i < 10000; ++i) {
        made << folder(QStringLiteral("many/%1").arg(i, 5, 10, QLatin1Char('0')));
    }
    // Half of them dropped again with their parent among them: the parent
    // replaces them all.
    box.setAccepting(true);
    ASSERT_TRUE(drag(*urls(made)));
    EXPECT_EQ(rows(), made);
    const QString parent = temp.path() + "/many";
    // The first 5000 paths plus their parent: the parent replaces all 10000 rows, including the
    // 5000 not dropped again.
    ASSERT_TRUE(drag(*urls(made.mid(0, 5000) << parent)));
    EXPECT_EQ(rows(), QStringList{parent});
}

} // namespace
