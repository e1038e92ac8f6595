#pragma once

#include <QTableView>

#include <functional>
#include <optional>

namespace kes {

// The station grid: a read-only table view with the grid behaviours listeners
// know from the program: one wheel notch moves one line, the vertical scroll
// bar is always shown, the selection is not painted in the system highlight
// colours, and one "highlighted" row is painted in light blue. The highlighted
// row is the first row drawn after a reset, then the row of each left click;
// keyboard and wheel moves leave it where it is.
class StationGrid : public QTableView {
    Q_OBJECT
public:
    static constexpr QRgb HighlightColour = 0xFF13D2F4; // red 19, green 210, blue 244

    explicit StationGrid(QWidget *parent = nullptr);

    // Record number (view row counted from 1) of the highlighted row, -1 when
    // the next row drawn becomes the highlighted one.
    int selectedRow() const { return m_selectedRow; }
    void resetSelectedRow();
    // The text colour of a row (view position from 0) when it is not the
    // grid's own (TV stations carry the colour of the settings).
    std::function<std::optional<QColor>(int row)> rowTextColour;
    // Typed characters never move the current row (the window's keys use them).
    void keyboardSearch(const QString &) override { }

Q_SIGNALS:
    void playRequested();      // double click or Enter
    void shiftKeyPressed();    // any key pressed while Shift is held
    void rightButtonPressed(); // enables the grid menu

protected:
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    class Delegate;
    int m_selectedRow = -1;
    int m_wheelRemainder = 0;
};

} // namespace kes
