#include "settings/store/settingsstore.h"

#include "common/handlererror.h"
#include "system/conventions.h"

#include <QRegularExpression>
#include <QSettings>
#include <QVariant>

#include <limits>

// How the three kinds live in the store.
//
// In the registry QSettings keeps the type of every value: a number is a
// DWORD, a text is a string. The INI file that QSettings uses elsewhere keeps
// no types: "cbBitrate=4" and a text "4" look the same and both read back as
// the text "4". There, a value that reads back as a whole number ("-1", "12")
// is a number; every other text is a text. So that a text such as "12" stays a
// text, writeString writes a text that would read as a whole number in
// QSettings' byte-array form ("cbLang=@ByteArray(12)"), which reads back as
// text and never as a number. All other texts are written as they are.

namespace {

const bool StoreKeepsTypes = Platform::SettingsStoreKeepsKinds();

// QSettings for the program's one per-user location, opened afresh for every
// call and closed (written back) when it goes out of scope.
class Store
{
public:
    Store()
        : settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Corvanel"),
                   QStringLiteral("Audiolyth"))
    {
        // The program's own per-user location only: no organisation-wide or
        // machine-wide values (HKEY_LOCAL_MACHINE, /etc/xdg) stand in for
        // absent ones.
        settings.setFallbacksEnabled(false);
    }
    QSettings settings;
};

bool isWholeNumberText(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]+$"));
    return pattern.match(text).hasMatch();
}

enum class Kind {
    Number,
    Text,
    Other
};

Kind kindOf(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return Kind::Number;
    case QMetaType::QString:
        return !StoreKeepsTypes && isWholeNumberText(value.toString()) ? Kind::Number : Kind::Text;
    case QMetaType::QByteArray:
        return StoreKeepsTypes ? Kind::Other : Kind::Text;
    default:
        return Kind::Other;
    }
}

HandlerError invalidType(const QString &name)
{
    return HandlerError(QStringLiteral("Invalid data type for '%1'").arg(name));
}

// The number stored under name; absentResult when there is none.
int readNumber(const QString &name, int absentResult)
{
    Store store;
    const QVariant value = store.settings.value(name);
    if (!value.isValid())
        return absentResult;
    if (kindOf(value) != Kind::Number)
        throw invalidType(name);
    bool ok = false;
    const qlonglong number =
        value.metaType().id() == QMetaType::QString ? value.toString().toLongLong(&ok) : value.toLongLong(&ok);
    // A whole number that does not fit in 32 bits is more data than a number
    // holds.
    if (!ok || number < std::numeric_limits<qint32>::min() || number > std::numeric_limits<qint32>::max())
        throw HandlerError(QStringLiteral("Failed to get data for '%1'").arg(name));
    return static_cast<int>(number);
}

} // namespace

bool SettingsStore::contains(const QString &name)
{
    Store store;
    return store.settings.contains(name);
}

QString SettingsStore::readString(const QString &name)
{
    Store store;
    const QVariant value = store.settings.value(name);
    if (!value.isValid())
        return QString();
    if (kindOf(value) != Kind::Text)
        throw invalidType(name);
    QString text =
        value.metaType().id() == QMetaType::QByteArray ? QString::fromUtf8(value.toByteArray()) : value.toString();
    // A stored text ends at its first NUL character.
    const int nul = text.indexOf(QChar(u'\0'));
    if (nul >= 0)
        text.truncate(nul);
    return text;
}

int SettingsStore::readInteger(const QString &name)
{
    return readNumber(name, 1);
}

bool SettingsStore::readBool(const QString &name)
{
    return readNumber(name, 0) != 0;
}

// A write that cannot reach the store (the file or its folder cannot be
// written) is dropped without a word, as a read of an unreachable store gives
// the default.

void SettingsStore::writeString(const QString &name, const QString &value)
{
    Store store;
    if (!StoreKeepsTypes && isWholeNumberText(value))
        store.settings.setValue(name, value.toUtf8());
    else
        store.settings.setValue(name, value);
}

void SettingsStore::writeInteger(const QString &name, int value)
{
    Store store;
    store.settings.setValue(name, value);
}

void SettingsStore::writeBool(const QString &name, bool value)
{
    writeInteger(name, value ? 1 : 0);
}

QString SettingsStore::location()
{
    return Store().settings.fileName();
}
