// The settings window on the real main window: opening, OK / Apply / Cancel,
// the controls that act at once, the output devices of the running sound
// server, the location lookup against the local web server; the look
// (themes, night mode, care mode, stay-on-top) and the window's key preview.

#include "support/TestPeers.h"
#include "support/WindowFixture.h"

#include "app/AppSession.h"
#include "app/AppearanceBinding.h"
#include "app/MainWindow.h"
#include "app/SettingsDialog.h"
#include "app/SpectrumView.h"
#include "app/StationGrid.h"
#include "app/TopStrip.h"
#include "app/TrayMenu.h"
#include "app/UserDataSeeder.h"
#include "catalogue/Station.h"
#include "platform/Paths.h"
#include "settings/Settings.h"
#include "settings/SettingsForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace kes;
using K = SettingKey;

// Each test slot runs against a fresh main window: init prepares the fixture, fills in any missing
// user files and opens the window, and cleanup clears the application-wide style sheet before
// resetting the fixture.
class TestSettingsDialog : public QObject {
    Q_OBJECT

    WindowFixture m_app;

    // Read through the fixture's current window on each call rather than kept, so tests that close
    // and reopen the window reach the dialog of whichever window the fixture holds now.
    SettingsDialog *dialog() const { return m_app.window->settingsDialog(); }
    Settings &settings() const { return m_app.session->settings(); }
    template <typename T>
    T *control(const char *name) const
    {
        // Looks the control up by object name among all of the dialog's descendants. A missing
        // name only logs a warning, and the caller gets null.
        T *found = dialog()->findChild<T *>(QLatin1String(name));
        if (!found)
            qWarning("no control %s", name);
        return found;
    }
    void openOn(int page)
    {
        // The page is chosen before show, so the dialog is already on that page when it becomes
        // visible. Calling this on a dialog that is already open just switches the page.
        dialog()->prepareOpen(page);
        dialog()->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog()));
    }
    bool optionFileHas(const QByteArray &line) const
    {
        // Reads the option file on disk rather than the in-memory Settings, so a match shows that
        // a save really happened. It gives false when the file cannot be opened.
        QFile file(Settings::filePath(SettingsFile::Option));
        return file.open(QIODevice::ReadOnly) && file.readAll().contains(line);
    }

private Q_SLOTS:
    void init()
    {
        m_app.prepare(true);
        // Seeding runs before open, so the window starts with the user files it reads.
        UserDataSeeder::seedMissing();
        QVERIFY(m_app.open());
    }
    void cleanup()
    {
        // Themes set the style sheet on qApp, not on the window, so it outlives the window;
        // without this line the next test would not start with an empty sheet.
        qApp->setStyleSheet(QString());
        m_app.reset();
    }

    void openedFromToolbarAndTrayOnTheFirstPage()
    {
        QCOMPARE(dialog()->size(), QSize(SettingsDialog::Width, SettingsDialog::Height));
        QCOMPARE(dialog()->windowTitle(), QStringLiteral("设置"));
        QStringList items;
        for (int row = 0; row < dialog()->pageList()->count(); ++row)
            items.append(dialog()->pageList()->item(row)->text());
        QCOMPARE(items, (QStringList{"基本", "播放", "录音 | 备份", "界面", "Kindle", "快捷键", "初始化"}));
        QCOMPARE(m_app.window->trayMenu()->actions().value(2)->text(), QStringLiteral("设置..."));

        // The dialog is first moved to another page, so the check below shows that opening from
        // the toolbar goes back to the basic page.
        dialog()->showPage(SettingsDialog::KindlePage);
        bool seen = false;
        // The settings button opens the dialog modally, so click() does not return until the
        // dialog closes. A zero-delay timer runs inside that modal loop, records the dialog's
        // state and cancels, which lets the click return.
        QTimer::singleShot(0, this, [&] {
            seen = dialog()->isVisible() && dialog()->isModal() && dialog()->currentPage() == SettingsDialog::BasicPage
                   && dialog()->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            dialog()->cancelButton()->click();
        });
        m_app.window->settingsButton()->click();
        QVERIFY(seen);
        QVERIFY(!dialog()->isVisible());

        // The spectrum's double click leads to the page with its colour.
        int page = -1;
        // Same pattern as above: the queued lambda reads the page while the dialog is open and
        // then closes it.
        QTimer::singleShot(0, this, [&] {
            page = dialog()->currentPage();
            dialog()->reject();
        });
        Q_EMIT m_app.window->topStrip()->spectrum->doubleClicked();
        QCOMPARE(page, int(SettingsDialog::InterfacePage));
    }

    void okRefusesWithoutFoldersAndClosesWithOne()
    {
        openOn(SettingsDialog::RecordingPage);
        // Both folders are set to paths that were never created, so OK must refuse. The dialog
        // stays open, one prompt is shown and nothing is saved.
        settings().setValue(K::RecordingFolder, m_app.dataPath("missing-rec"));
        settings().setValue(K::QrFolder, m_app.dataPath("missing-qr"));
        dialog()->okButton()->click();
        QVERIFY(dialog()->isVisible());
        QCOMPARE(m_app.prompter->texts(), QStringList{SettingsForm::foldersMissingText()});
        QVERIFY(!optionFileHas("missing-qr"));

        // Only the QR folder is created, and the recording folder is still missing; OK now closes,
        // so one existing folder is enough.
        QDir().mkpath(m_app.dataPath("missing-qr"));
        control<QComboBox>("bufferBox")->setCurrentIndex(2);
        dialog()->okButton()->click();
        QVERIFY(!dialog()->isVisible());
        // The option file stores the combo's index, so index 2 is written as buffer=2.
        QVERIFY(optionFileHas("buffer=2"));
        // Closing wrote the device list of the sound server.
        QVERIFY(QFile::exists(Paths::kesFile("device.ini")));
    }

    void applyOncePerRunThenOkStillSaves()
    {
        // The recording folder must exist, or the folder check would stop Apply and OK from
        // saving.
        QDir().mkpath(settings().stringValue(K::RecordingFolder));
        openOn(SettingsDialog::BasicPage);
        control<QCheckBox>("collapseBox")->setChecked(true);
        dialog()->applyButton()->click();
        // Apply disables itself after one use. After a close and reopen it stays disabled, yet OK
        // still writes the new value (sh=0).
        QVERIFY(!dialog()->applyButton()->isEnabled());
        QVERIFY(optionFileHas("sh=1"));
        dialog()->reject();
        openOn(SettingsDialog::BasicPage);
        QVERIFY(!dialog()->applyButton()->isEnabled());
        control<QCheckBox>("collapseBox")->setChecked(false);
        dialog()->okButton()->click();
        QVERIFY(optionFileHas("sh=0"));
    }

    void cancelPutsBackAMissingFolderAndKeepsTheRest()
    {
        const QString atStart = settings().stringValue(K::RecordingFolder);
        openOn(SettingsDialog::RecordingPage);
        auto *folder = control<QLineEdit>("recordingFolderEdit");
        // Only the edit's text changes here. Cancel must put both the setting and the edit back to
        // the value the dialog opened with.
        folder->setText(m_app.dataPath("typed-but-missing"));
        control<QComboBox>("bufferBox")->setCurrentIndex(4);
        dialog()->cancelButton()->click();
        QVERIFY(!dialog()->isVisible());
        QCOMPARE(settings().stringValue(K::RecordingFolder), atStart);
        QCOMPARE(folder->text(), atStart);
        // The buffer keeps its earlier value of 20000, and index 4 never reaches the option file.
        QCOMPARE(settings().buffer(), 20000);
        QVERIFY(!optionFileHas("buffer=4"));
    }

    void folderButtonsBrowseAndOpen()
    {
        openOn(SettingsDialog::RecordingPage);
        QList<QUrl> opened;
        // The openUrl hook is replaced so no real file browser opens; each requested URL is
        // recorded instead.
        dialog()->openUrl = [&](const QUrl &url) { opened.append(url); };
        // The queued path answers the first folder chooser. The second click finds the queue
        // empty, and that counts as a cancel.
        m_app.prompter->paths.enqueue(m_app.dataPath("chosen"));
        control<QPushButton>("chooseRecordingFolderButton")->click();
        QCOMPARE(control<QLineEdit>("recordingFolderEdit")->text(), m_app.dataPath("chosen"));
        control<QPushButton>("chooseRecordingFolderButton")->click(); // cancelled: unchanged
        // The chosen folder reaches the settings at once, without OK, and the cancelled second
        // choice leaves it unchanged.
        QCOMPARE(settings().stringValue(K::RecordingFolder), m_app.dataPath("chosen"));
        control<QPushButton>("openRecordingFolderButton")->click();
        QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(m_app.dataPath("chosen"))});

        // With the QR folder empty, the open button gives a topmost warning and opens nothing, so
        // the recorded list still holds only the earlier URL.
        control<QLineEdit>("qrFolderEdit")->clear();
        control<QPushButton>("openQrFolderButton")->click();
        QCOMPARE(m_app.prompter->messages.last().text, QStringLiteral("请先设置二维码存放目录。"));
        QCOMPARE(m_app.prompter->messages.last().icon, Prompter::Icon::Warning);
        QVERIFY(m_app.prompter->messages.last().topmost);
        QCOMPARE(opened.size(), 1);
    }

    void controlsThatActAtOnce()
    {
        openOn(SettingsDialog::BasicPage);
        // Start-up mode and its marker file.
        const QString marker = Paths::userFile("show.txt");
        QRadioButton *shown = nullptr;
        QRadioButton *hidden = nullptr;
        // The two start-mode radios are found by their visible text, not by object name.
        for (QRadioButton *radio : dialog()->findChildren<QRadioButton *>()) {
            if (radio->text() == QStringLiteral("主窗体模式显示"))
                shown = radio;
            else if (radio->text() == QStringLiteral("最小化模式显示"))
                hidden = radio;
        }
        QVERIFY(shown && hidden);
        // Picking main-window mode creates show.txt in the user folder, and picking minimised mode
        // deletes it, each at the moment of the click.
        shown->click();
        QVERIFY(QFile::exists(marker));
        hidden->click();
        QVERIFY(!QFile::exists(marker));
        // "启动选项" enables the start actions; the collapse switch its threshold.
        control<QCheckBox>("startOptionsBox")->setChecked(false);
        QVERIFY(!control<QWidget>("startActionGroup")->isEnabled());
        control<QCheckBox>("startOptionsBox")->setChecked(true);
        QVERIFY(control<QWidget>("startActionGroup")->isEnabled());
        // Both update buttons are offered.
        QVERIFY(control<QPushButton>("updateCatalogueButton")->isEnabled());
        QVERIFY(control<QPushButton>("checkUpdateButton")->isEnabled());

        // The genre becomes the blind box's hint.
        auto *genre = control<QComboBox>("genreBox");
        // Choosing a genre sets the blind-box button's tooltip to the genre's text straight away.
        genre->setCurrentIndex(5);
        QCOMPARE(m_app.window->blindBoxButton()->toolTip(), genre->itemText(5));

        // The cloud-drive switch enables its list and sets "open folder" alike.
        control<QCheckBox>("cloudDriveSwitch")->setChecked(true);
        QVERIFY(control<QComboBox>("cloudDriveBox")->isEnabled());
        QVERIFY(control<QCheckBox>("openAfterRecordingBox")->isChecked());

        // TV mode reaches the main window's button at once.
        QToolButton *tvButton = m_app.window->appearance()->tvModeButton();
        QCOMPARE(tvButton->toolTip(), QStringLiteral("非电视台模式"));
        // TV mode changes the main window's button tooltip at once. It also ticks the TV engine
        // box and locks it while TV mode is on.
        control<QCheckBox>("tvModeBox")->setChecked(true);
        QCOMPARE(tvButton->toolTip(), QStringLiteral("电视台模式"));
        QVERIFY(!control<QCheckBox>("tvEngineBox")->isEnabled());
        QVERIFY(control<QCheckBox>("tvEngineBox")->isChecked());

        // The e-reader's custom system shows its folder and locks the drive list.
        openOn(SettingsDialog::KindlePage);
        // System index 0 hides the custom folder, enables the drive list and stores "documents" at
        // once. Index 2 shows the custom folder and locks the drive list. Visibility checks need
        // the Kindle page to be current.
        control<QComboBox>("kindleSystemBox")->setCurrentIndex(0);
        QVERIFY(!control<QWidget>("kindleCustomFolder")->isVisible());
        QVERIFY(control<QComboBox>("kindleDriveBox")->isEnabled());
        QCOMPARE(settings().stringValue(K::KindleDirect), QStringLiteral("documents"));
        control<QComboBox>("kindleSystemBox")->setCurrentIndex(2);
        QVERIFY(control<QWidget>("kindleCustomFolder")->isVisible());
        QVERIFY(!control<QComboBox>("kindleDriveBox")->isEnabled());
        control<QPushButton>("kindleHelpButton")->click();
        QVERIFY(control<QWidget>("kindleHelpPanel")->isVisible());
    }

    void speedSliderAndCommandsMoveTogether()
    {
        openOn(SettingsDialog::PlaybackPage);
        auto *slider = control<QSlider>("speedSlider");
        // The slider starts at 44100 and is linked to the session's commands in both directions. A
        // slider move sets the speed, the normal-speed button returns to 44100, and faster() moves
        // the slider.
        QCOMPARE(slider->value(), 44100);
        slider->setValue(30000);
        QCOMPARE(m_app.session->commands().speed(), 30000);
        control<QPushButton>("normalSpeedButton")->click();
        QCOMPARE(slider->value(), 44100);
        m_app.session->commands().faster();
        QCOMPARE(slider->value(), m_app.session->commands().speed());
        QVERIFY(slider->value() > 44100);
    }

    void devicesComeFromTheSoundServer()
    {
        // KesNull and KesOther are output devices of the running sound server. The dialog's list
        // must show the server's names in the server's order.
        const QStringList engine = m_app.session->outputDeviceNames();
        QVERIFY(engine.contains("KesNull") && engine.contains("KesOther"));
        openOn(SettingsDialog::PlaybackPage);
        auto *list = control<QListWidget>("deviceList");
        auto items = [list] {
            QStringList names;
            for (int row = 0; row < list->count(); ++row)
                names.append(list->item(row)->text());
            return names;
        };
        QCOMPARE(items(), engine);
        QVERIFY(settings().boolValue(K::AutoOutputDevice));

        // The first device keeps the automatic choice; any other gives it up.
        auto click = [list](int row) {
            // A real mouse click at the centre of the item's rectangle is used, so the list sees
            // the same input a user would give.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
        };
        // Row 0 keeps automatic choice on with device 0. Row 1 turns automatic choice off, stores
        // device 1 and shows the unticked auto box.
        click(0);
        QVERIFY(settings().boolValue(K::AutoOutputDevice));
        QCOMPARE(settings().intValue(K::OutputDevice), 0);
        click(1);
        QVERIFY(!settings().boolValue(K::AutoOutputDevice));
        QCOMPARE(settings().intValue(K::OutputDevice), 1);
        QVERIFY(control<QCheckBox>("autoDeviceBox")->isVisible());
        QVERIFY(!control<QCheckBox>("autoDeviceBox")->isChecked());

        // A rescan rebuilds the list in the server's order with no device chosen.
        control<QPushButton>("rescanButton")->click();
        QCOMPARE(items(), engine);
        // After a rescan the stored device is -1 and the list has no current row.
        QCOMPARE(settings().intValue(K::OutputDevice), -1);
        QCOMPARE(list->currentRow(), -1);
    }

    void coloursReachGridAndSpectrumAtTheNextLoad()
    {
        Station tv = WindowFixture::audioStation("卫视一台", "http://127.0.0.1:9/tv");
        tv.setText(Field::VideoKind, Vocab::kTvStation);
        Station radio = WindowFixture::audioStation("新闻台", "http://127.0.0.1:9/radio");
        // The window is closed before the stations are written and then reopened, so the grid
        // loads the two test stations.
        m_app.close();
        QVERIFY(m_app.writeStations({tv, radio}));
        QVERIFY(m_app.open());
        // The recording folder is created so Apply is not stopped by the folder check.
        QDir().mkpath(settings().stringValue(K::RecordingFolder));

        openOn(SettingsDialog::InterfacePage);
        // The chooseColour hook stands in for the colour dialog. An invalid QColor counts as a
        // cancel and keeps the stored value.
        dialog()->chooseColour = [](const QColor &, QWidget *) { return QColor(255, 0, 0); };
        control<QToolButton>("tvFontColourBox")->click();
        dialog()->chooseColour = [](const QColor &, QWidget *) { return QColor(0, 0, 255); };
        control<QToolButton>("spectrumColourBox")->click();
        dialog()->chooseColour = [](const QColor &, QWidget *) { return QColor(); }; // cancelled
        control<QToolButton>("spectrumColourBox")->click();
        // Colours are stored with red in the low byte: QColor(255,0,0) is stored as 0x0000FF, and
        // QColor(0,0,255) as 0xFF0000.
        QCOMPARE(settings().intValue(K::TvFontColour), 0x0000FF);
        QCOMPARE(settings().intValue(K::SpectrumColour), 0xFF0000);

        StationGrid *grid = m_app.window->stationGrid();
        int tvRow = -1;
        // The TV station's row is found through the view, because its position in the grid depends
        // on the grid's order.
        for (int row = 0; row < m_app.session->gridModel().rowCount(); ++row) {
            if (m_app.session->stations().viewRow(row).text(Field::VideoKind) == Vocab::kTvStation)
                tvRow = row;
        }
        QVERIFY(tvRow >= 0);
        // Before Apply, the grid and the spectrum still use black. The picked colours only reach
        // them when Apply reloads them.
        QCOMPARE(grid->rowTextColour(tvRow), std::optional<QColor>(QColor(Qt::black)));
        QCOMPARE(m_app.window->topStrip()->spectrum->penColour(), QColor(Qt::black));
        dialog()->applyButton()->click();
        QCOMPARE(grid->rowTextColour(tvRow), std::optional<QColor>(QColor(255, 0, 0)));
        // With two rows, 1 - tvRow is the other row. The radio station gets no colour of its own
        // and keeps the grid's default.
        QCOMPARE(grid->rowTextColour(1 - tvRow), std::nullopt);
        QCOMPARE(m_app.window->topStrip()->spectrum->penColour(), QColor(0, 0, 255));
        QVERIFY(grid->alternatingRowColors());
    }

    void locationComesFromTheService_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<QString>("province");
        // A confirmed answer stores 广东 and a rejected answer leaves the province empty. A reply
        // with no region keeps the earlier 北京, logs a warning and shows no prompt.
        QTest::addRow("confirmed") << "region.json" << true << "广东";
        QTest::addRow("rejected") << "region.json" << false << "";
        QTest::addRow("no region") << "none.json" << true << "北京";
    }
    void locationComesFromTheService()
    {
        QFETCH(QString, answer);
        QFETCH(bool, confirmed);
        QFETCH(QString, province);
        QFile services(Paths::userFile("services.ini"));
        QVERIFY(services.open(QIODevice::WriteOnly));
        // The geolocation address in services.ini points at the local test web server, so the JSON
        // file named by the row is the lookup's reply.
        services.write(("[geolocation]\naddress=" + TestPeers::httpBase() + "/geolocation/" + answer + "\n").toUtf8());
        services.close();
        settings().setValue(K::Province, QStringLiteral("北京"));
        openOn(SettingsDialog::InterfacePage);
        if (!confirmed)
            m_app.prompter->answers.enqueue(Prompter::Answer::Cancel);
        auto *locate = control<QPushButton>("locateButton");
        if (answer == "none.json")
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("location lookup failed"));
        locate->click();
        // While the request runs, the button is hidden and the label is shown. QTRY waits for the
        // reply to swap them back.
        QVERIFY(!locate->isVisible());
        QVERIFY(control<QLabel>("locatingLabel")->isVisible());
        QTRY_VERIFY(locate->isVisible());
        QVERIFY(!control<QLabel>("locatingLabel")->isVisible());
        QCOMPARE(settings().stringValue(K::Province), province);
        QCOMPARE(control<QComboBox>("provinceBox")->currentText(), province);
        if (answer == "none.json") {
            QVERIFY(m_app.prompter->messages.isEmpty());
        } else {
            QCOMPARE(m_app.prompter->texts(), QStringList{QStringLiteral("检测到您当前位置为：广东,  是否正确?")});
            QCOMPARE(m_app.prompter->messages.first().buttons, Prompter::Buttons::OkCancel);
        }
    }

    // ---- the look ------------------------------------------------------------

    void themesNightModeAndTheStoredIndex()
    {
        AppearanceBinding *look = m_app.window->appearance();
        QComboBox *box = look->themeBox();
        // Seven themes are offered. Index 0 is the plain look with an empty style sheet, and the
        // session's startup state follows each change of the box.
        QCOMPARE(box->count(), 7);
        QCOMPARE(box->currentIndex(), 0);
        QVERIFY(qApp->styleSheet().isEmpty());
        box->setCurrentIndex(4);
        QVERIFY(qApp->styleSheet().contains("Luna"));
        QCOMPARE(m_app.session->startupState().theme, 4);
        look->nightButton()->click();
        // Night mode moves the box to index 2 and its Obsidian sheet.
        QCOMPARE(box->currentIndex(), 2);
        QVERIFY(qApp->styleSheet().contains("Obsidian"));
        QCOMPARE(m_app.session->startupState().theme, 2);
        // "标准色" after night mode returns to the plain look.
        box->setCurrentIndex(0);
        QVERIFY(qApp->styleSheet().isEmpty());

        // The stored index comes back at the next start; one outside the table
        // leaves the box empty and the look as it is.
        m_app.session->startupState().theme = 5;
        QVERIFY(m_app.session->saveState());
        m_app.close();
        QVERIFY(m_app.open());
        QCOMPARE(m_app.window->appearance()->themeBox()->currentIndex(), 5);
        QVERIFY(qApp->styleSheet().contains("Silver"));
        m_app.session->startupState().theme = 9;
        QVERIFY(m_app.session->saveState());
        m_app.close();
        QVERIFY(m_app.open());
        QCOMPARE(m_app.window->appearance()->themeBox()->currentIndex(), -1);
        QVERIFY(qApp->styleSheet().contains("Silver"));
    }

    void careModeWidthsAndMagnifier()
    {
        AppearanceBinding *look = m_app.window->appearance();
        look->themeBox()->setCurrentIndex(4); // Luna
        QSize client = m_app.window->centralWidget()->size();
        look->careButton()->click();
        QVERIFY(look->isCareMode());
        // Care mode widens the window to 1045 and shows the magnifier. magnify() fills it with a
        // 325×429 capture taken at the cursor.
        QCOMPARE(m_app.window->width(), 1045);
        QVERIFY(look->magnifier()->isVisible());
        QCursor::setPos(m_app.window->mapToGlobal(QPoint(100, 100)));
        look->magnify();
        QVERIFY(!look->magnifier()->pixmap().isNull());
        QCOMPARE(look->magnifier()->pixmap().size(), QSize(325, 429));
        // Leaving care mode with its own button gives width 715, and leaving it with the close
        // button gives 720. The close button also unchecks the care button, and the client height
        // stays the same throughout.
        look->careButton()->click();
        QVERIFY(!look->isCareMode());
        QCOMPARE(m_app.window->width(), 715);
        look->careButton()->click();
        look->closeCareButton()->click();
        QVERIFY(!look->isCareMode());
        QVERIFY(!look->careButton()->isChecked());
        QCOMPARE(m_app.window->width(), 720);
        QCOMPARE(client.height(), m_app.window->centralWidget()->height());
    }

    void stayOnTopSurvivesAThemeChange()
    {
        AppearanceBinding *look = m_app.window->appearance();
        // On-top sets the window flag, checks the button and changes its tooltip. The flag must
        // still be set after a theme change.
        look->onTopButton()->click();
        QVERIFY(m_app.window->isOnTop());
        QVERIFY(m_app.window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(look->onTopButton()->toolTip(), QStringLiteral("取消置顶"));
        QVERIFY(look->onTopButton()->isChecked());
        look->themeBox()->setCurrentIndex(1);
        QVERIFY(m_app.window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        look->onTopButton()->click();
        QVERIFY(!m_app.window->isOnTop());
        QCOMPARE(look->onTopButton()->toolTip(), QStringLiteral("置顶"));
    }

    // ---- key preview -----------------------------------------------------------

    void aPreviewedKeyStopsAtTheWindow()
    {
        // A text box of the window (not the tree or the search box) with the focus.
        auto *probe = new QLineEdit(m_app.window->mainPages()->widget(0));
        probe->setGeometry(200, 200, 100, 22);
        probe->show();
        m_app.window->activateWindow();
        probe->setFocus();
        // QTRY is needed because the window's activation and focus change arrive asynchronously.
        QTRY_VERIFY(probe->hasFocus());
        // The window takes the digit key first. With no presets set, it shows the prompt and the
        // digit never reaches the edit, while the letter A passes through.
        QTest::keyClick(probe, Qt::Key_3);
        QCOMPARE(m_app.prompter->texts(), QStringList{QStringLiteral("请先设置预置电台！")});
        QCOMPARE(probe->text(), QString());
        // Other keys still reach it.
        QTest::keyClick(probe, Qt::Key_A);
        QCOMPARE(probe->text(), QStringLiteral("a"));
    }
};

// A Q_OBJECT class declared in a .cpp needs its moc output included at the end of the file.
QTEST_MAIN(TestSettingsDialog)
#include "TestSettingsDialog.moc"
