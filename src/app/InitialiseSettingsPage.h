#pragma once

#include "collections/StationClears.h"

#include <QWidget>

class QPushButton;

namespace kes {

class CustomStations;
class Marks;
class StationTable;

// The settings window's page "初始化": five buttons that clear parts of the
// station table at once, without a question, each through the collections'
// own operation.
class InitialiseSettingsPage : public QWidget {
    Q_OBJECT
public:
    InitialiseSettingsPage(StationTable &stations, Marks &marks, CustomStations &customStations,
                           QWidget *parent = nullptr);

private:
    QPushButton *addButton(const QString &text, const char *name);

    StationClears m_clears;
};

} // namespace kes
