// SPDX-License-Identifier: GPL-3.0-or-later
// A candidate's thumbnail frame in the compare window's strip: 60 x 60,
// white, its hint the file's full path (shown as a file hint). The thumbnail
// is loaded by a Thumbnailer as soon as the frame exists; when it fails the
// placeholder stands in. Either way the file's small icon sits in the top
// right corner. A selected frame has a sunken edge and a focus rectangle, the
// others a raised edge. The frame takes the keyboard focus (shown as a frame
// in the highlight colour), and Space or Enter chooses it as a click does.
//
// Threads: main thread only; the Thumbnailer posts its result back here.
#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>

#include <memory>

class TIconManagement;
class Thumbnailer;
struct ThumbnailResult;

class TFrmPreview : public QWidget {
    Q_OBJECT
public:
    static constexpr int FrameSize = 60;

    // A frame for the file at path, a child of owner, named "frm" + the
    // number of owner's children before it. icons gives the file's small icon
    // (it must outlive the frame); placeholder is drawn when no thumbnail can
    // be had (a plain grey square when null).
    TFrmPreview(QWidget* owner, TIconManagement& icons, const QString& path,
                const QPixmap& placeholder);
    ~TFrmPreview() override;

    const QString& path() const { return path_; }

    bool isSelected() const { return selected_; }
    void setSelected(bool selected);

    // True once the thumbnail (or placeholder) is ready to be drawn.
    bool isReady() const { return !surface_.isNull(); }
    // True when the thumbnail itself was loaded, false for the placeholder.
    bool hasThumbnail() const { return hasThumbnail_; }
    // The finished picture as drawn inside the edges (null until ready).
    const QPixmap& surface() const { return surface_; }

signals:
    // The frame was clicked or double-clicked; the pair manager selects its
    // candidate.
    void clicked();
    // The thumbnail arrived (loaded true) or the placeholder replaced it.
    void ready(bool loaded);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void thumbnailArrived(const ThumbnailResult& result);

    const QString path_;
    TIconManagement& icons_;
    const QPixmap placeholder_;
    QPixmap surface_;
    bool hasThumbnail_ = false;
    bool selected_ = false;
    std::unique_ptr<Thumbnailer> thumbnailer_;
};
