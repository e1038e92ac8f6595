// The one mapping of hotkey values: settings value <-> text, Qt key (what a
// key field records) and X11 key symbol (what is grabbed).
#include "settings/HotkeyCode.h"

#include <QTest>

using namespace kes;

// Each mapping row is checked in every direction, so the value, text, Qt key combination and
// keysym must agree for the same key.
class TestHotkeyCode : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void mapping_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QKeyCombination>("keys");
        QTest::addColumn<quint32>("keysym");
        const auto C = [](Qt::KeyboardModifiers m, Qt::Key k) { return QKeyCombination(m, k); };
        // Modifier bits sit above the key code: 16461 is 0x404D, that is 0x4000 for Ctrl plus 0x4D
        // for M, matching the 0x4000 | 0x8000 | 'A' written out for Ctrl+Alt+A.
        QTest::newRow("Ctrl+M") << 16461 << "Ctrl+M" << C(Qt::ControlModifier, Qt::Key_M) << 0x6du;
        QTest::newRow("F7") << 118 << "F7" << C(Qt::NoModifier, Qt::Key_F7) << 0xffc4u;
        QTest::newRow("Ctrl+Alt+A") << (0x4000 | 0x8000 | 'A') << "Ctrl+Alt+A"
                                    << C(Qt::ControlModifier | Qt::AltModifier, Qt::Key_A) << 0x61u;
        // 0xE000 sets the three modifier bits 0x2000, 0x4000 and 0x8000 together, and the text
        // names them Shift, Ctrl, Alt.
        QTest::newRow("Shift+Ctrl+Alt+9")
            << (0xE000 | '9') << "Shift+Ctrl+Alt+9"
            << C(Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier, Qt::Key_9) << 0x39u;
        QTest::newRow("F24") << 0x87 << "F24" << C(Qt::NoModifier, Qt::Key_F24) << 0xffd5u;
        // Keypad keys carry KeypadModifier and print as "Num", so keypad minus 0x6D and main minus
        // 0xBD stay apart even though both are Qt::Key_Minus.
        QTest::newRow("keypad 5") << (0x2000 | 0x65) << "Shift+Num 5"
                                  << C(Qt::ShiftModifier | Qt::KeypadModifier, Qt::Key_5) << 0xffb5u;
        QTest::newRow("keypad minus") << 0x6D << "Num -" << C(Qt::KeypadModifier, Qt::Key_Minus) << 0xffadu;
        QTest::newRow("main minus") << 0xBD << "-" << C(Qt::NoModifier, Qt::Key_Minus) << 0x2du;
        QTest::newRow("Del") << (0x4000 | 0x2E) << "Ctrl+Del" << C(Qt::ControlModifier, Qt::Key_Delete) << 0xffffu;
        QTest::newRow("Space") << 0x20 << "Space" << C(Qt::NoModifier, Qt::Key_Space) << 0x20u;
        QTest::newRow("PgDn") << 0x22 << "PgDn" << C(Qt::NoModifier, Qt::Key_PageDown) << 0xff56u;
        // None, and codes the encoding has no key for.
        QTest::newRow("none") << 0 << "" << QKeyCombination(Qt::Key_unknown) << 0u;
        // Modifier bits with no key, or with a code nothing maps to, give empty text and no key,
        // just like 0.
        QTest::newRow("modifiers only") << 0x4000 << "" << QKeyCombination(Qt::Key_unknown) << 0u;
        QTest::newRow("unknown code") << (0x4000 | 0xFF) << "" << QKeyCombination(Qt::Key_unknown) << 0u;
    }
    void mapping()
    {
        QFETCH(int, value);
        QFETCH(QString, text);
        QFETCH(QKeyCombination, keys);
        QFETCH(quint32, keysym);
        QCOMPARE(HotkeyCode::text(value), text);
        QCOMPARE(HotkeyCode::toKeyCombination(value), keys);
        QCOMPARE(HotkeyCode::keysym(value), keysym);
        // The way back from Qt keys is checked only for rows that name a real key.
        if (keysym != 0)
            QCOMPARE(HotkeyCode::fromKeyCombination(keys), value);
    }

    // What a key field records from the keys Qt reports.
    void fromPressedKeys_data()
    {
        QTest::addColumn<QKeyCombination>("keys");
        QTest::addColumn<int>("value");
        // A modifier pressed alone records 0, so the field waits for a real key.
        QTest::newRow("modifier alone") << QKeyCombination(Qt::ControlModifier, Qt::Key_Control) << 0;
        // Qt reports Shift+Tab as Backtab, and it must still record as Shift plus the Tab code
        // 0x09.
        QTest::newRow("Shift+Tab as Backtab") << QKeyCombination(Qt::ShiftModifier, Qt::Key_Backtab) << (0x2000 | 0x09);
        QTest::newRow("keypad Enter") << QKeyCombination(Qt::KeypadModifier, Qt::Key_Enter) << 0x0D;
        QTest::newRow("keypad arrow") << QKeyCombination(Qt::KeypadModifier, Qt::Key_Left) << 0x25;
        // A key with no code records 0 even when a modifier is held.
        QTest::newRow("no code") << QKeyCombination(Qt::ControlModifier, Qt::Key_MediaPlay) << 0;
    }
    void fromPressedKeys()
    {
        QFETCH(QKeyCombination, keys);
        QFETCH(int, value);
        QCOMPARE(HotkeyCode::fromKeyCombination(keys), value);
    }
};

QTEST_GUILESS_MAIN(TestHotkeyCode)
#include "TestHotkeyCode.moc"
