// Stands in for the class library's status bar in its one-panel mode, where SimpleText is the
// whole line.
#pragma once

#include <QStatusBar>

class TStatusBar : public QStatusBar {
    Q_OBJECT
    Q_PROPERTY(QString SimpleText READ SimpleText WRITE SetSimpleText)

public:
    explicit TStatusBar(QWidget* parent = nullptr);

    QString SimpleText() const { return currentMessage(); }
    void SetSimpleText(const QString& text) { showMessage(text); }
};
