// Stands in for the class library's picture control: a windowless control showing a JPEG picture
// kept in the program's resources.
#pragma once

#include "Platform/Controls/GraphicControl.h"
#include "Platform/Graphics/JPEGImage.h"

#include <QWidget>

class TImage : public QWidget, public TGraphicControl {
    Q_OBJECT
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(QString Picture READ Picture WRITE SetPicture)

public:
    explicit TImage(QWidget* parent = nullptr);

    // While on, the control takes the picture's size.
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool autoSize);

    // The resource path of the JPEG picture shown (":/name"). Throws EJPEG for bad data and
    // Exception for a missing resource.
    QString Picture() const { return picture_; }
    void SetPicture(const QString& resource);

    const TJPEGImage& Jpeg() const { return jpeg_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool autoSize_ = false;
    QString picture_;
    TJPEGImage jpeg_;
};
