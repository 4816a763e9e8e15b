/*
 * Runs the pool, credentials and config commands through a Session's PcSettingController, so
 * changes pass the settings screen's own checks. Each run takes its action from the first word and
 * checks the arguments locally. It reads a password from standard input only after the other
 * fields pass, then calls the controller and returns the session's status as the exit code.
 */
#include "cli_setting_commands.h"

#include "app/hi_constant.h"
#include "app/secret_box.h"
#include "app/translation_library.h"
#include "cli_output.h"
#include "cli_setting_support.h"
#include "service/place_service.h"

#include <cstdio>

using namespace CliSettingSupport;

namespace {

// "1" / "tessel" and "2" / "antminer": the machine types of the credential sheet.
std::optional<QString> machineType(const QString &text) {
    // Blanks and case are ignored, so " Tessel " and "1" both give "1". Anything else, such as
    // "3", is absent.
    const QString name = text.trimmed().toLower();
    if (name == QLatin1String("1") || name == QLatin1String("tessel"))
        return QStringLiteral("1");
    if (name == QLatin1String("2") || name == QLatin1String("antminer"))
        return QStringLiteral("2");
    return std::nullopt;
}

QString machineTypeName(const std::optional<QString> &code) {
    // Looks up the code's label in the machine type list and translates it for display.
    return Translate::text(HiConstant::valueOfKey(HiConstant::machineTypeListTxt(), code.value_or(QString())));
}

// A whole number as typed, or absent.
std::optional<int> wholeNumber(const QString &text) {
    bool ok = false;
    // Surrounding blanks are allowed, so " 4 " gives 4. Text that toInt cannot read, such as "3.5"
    // or "", gives nothing.
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// The name of a General setting and its value as `config get` prints it.
QList<QPair<QString, QString>> generalSettings(PcSettingController &controller) {
    // These names and this order are what `config get` prints and what `config get KEY` matches;
    // setGeneral accepts the same names. A temperature code of 2 prints as F, and any other code
    // prints as C.
    return {
        {QStringLiteral("thread-count"), QString::number(controller.general().threadCountSelectedValue())},
        {QStringLiteral("auto-scan-interval"), QString::number(controller.general().autoScanSelectedValue())},
        {QStringLiteral("auto-scan"),
         controller.general().enableScanLoop() ? QStringLiteral("on") : QStringLiteral("off")},
        {QStringLiteral("temperature-unit"),
         controller.general().tempUnit() == 2 ? QStringLiteral("F") : QStringLiteral("C")},
        {QStringLiteral("language"), controller.general().languageCode()},
    };
}

int setGeneral(Session &session, const QString &key, const QString &value) {
    PcSettingController &controller = session.controller();
    if (key == QLatin1String("thread-count")) {
        const std::optional<int> count = wholeNumber(value);
        // The accepted range is 1 to maximumThreadCount inclusive, so 0 is refused. A missing or
        // unreadable count is refused too.
        if (!count || *count < 1 || *count > ScanSettingsStore::maximumThreadCount)
            return CliOutput::failKey(QStringLiteral("请输入数字"),
                                      QStringLiteral("thread-count 1-%1").arg(ScanSettingsStore::maximumThreadCount));
        controller.general().changeThreadCount(*count);
    } else if (key == QLatin1String("auto-scan-interval")) {
        // As on the screen: one of the offered intervals, and only while the loop is off.
        const std::optional<int> minutes = wholeNumber(value);
        // Any whole number is not enough; it must equal one of the values the controller offers.
        if (!minutes || !controller.general().autoScanList().contains(*minutes)) {
            QStringList offered;
            for (const int option : controller.general().autoScanList())
                offered << QString::number(option);
            // Prints the offered values joined by ", " so the user can pick one, then returns
            // status 1.
            std::fprintf(stderr, "auto-scan-interval: one of %s (minutes)\n", qPrintable(offered.join(", ")));
            return 1;
        }
        // The interval is checked against the list first, and only a valid one is then refused
        // while the loop is on.
        if (controller.general().enableScanLoop())
            return CliOutput::failKey(QStringLiteral("请先关闭自动扫描"));
        controller.general().changeAutoScan(*minutes);
    } else if (key == QLatin1String("auto-scan")) {
        // The match is case-sensitive: "ON" is bad usage, unlike temperature-unit.
        if (value != QLatin1String("on") && value != QLatin1String("off"))
            return session.badUsage();
        controller.general().switchAutoScanLoop(value == QLatin1String("on"));
    } else if (key == QLatin1String("temperature-unit")) {
        // The unit is upper-cased so "f" is accepted, then F is stored as 2 and C as 1.
        const QString unit = value.toUpper();
        if (unit != QLatin1String("C") && unit != QLatin1String("F"))
            return session.badUsage();
        controller.general().changeTempUnit(unit == QLatin1String("F") ? 2 : 1);
    } else if (key == QLatin1String("language")) {
        if (value != QLatin1String("zh") && value != QLatin1String("en") && value != QLatin1String("system"))
            return session.badUsage();
        controller.general().changeLanguage(value);
        // If the controller did not take the language, the status is 1 with no message printed
        // here.
        if (controller.general().languageCode() != value)
            return 1;
    } else {
        return session.badUsage();
    }
    return session.status();
}

} // namespace

QString PoolProfileCommand::usage() const {
    return QStringLiteral(
        "  pool list                    list the pool profiles (passwords masked)\n"
        "  pool add NAME --worker W --pool1 URL --pool2 URL --pool3 URL\n"
        "                               add a pool profile; its password is read from standard input\n"
        "  pool delete ID               delete a pool profile\n");
}

QList<QCommandLineOption> PoolProfileCommand::options() const {
    return {cliValue(QStringLiteral("worker"), QStringLiteral("W")),
            cliValue(QStringLiteral("pool1"), QStringLiteral("URL")),
            cliValue(QStringLiteral("pool2"), QStringLiteral("URL")),
            cliValue(QStringLiteral("pool3"), QStringLiteral("URL"))};
}

// Returns false for any first word besides list, add and delete, so this command does not claim
// it.
bool PoolProfileCommand::takes(const CliArguments &args) const {
    static const QStringList actions{QStringLiteral("list"), QStringLiteral("add"), QStringLiteral("delete")};
    return actions.contains(args.word(0));
}

QString CredentialsCommand::usage() const {
    return QStringLiteral(
        "  credentials list             list the miners' web logins (passwords masked)\n"
        "  credentials set TYPE --user U\n"
        "                               store the login of a machine type (tessel|antminer, or 1|2); the password\n"
        "                               is read from standard input; a type already stored is refused (delete first)\n"
        "  credentials delete TYPE\n");
}

QList<QCommandLineOption> CredentialsCommand::options() const {
    return {cliValue(QStringLiteral("user"), QStringLiteral("U"))};
}

QString ConfigCommand::usage() const {
    return QStringLiteral(
        "  config get [KEY]             print the general settings, or one of them\n"
        "  config set KEY VALUE         thread-count N | auto-scan-interval MINUTES (while auto-scan is off) |\n"
        "                               auto-scan on|off | temperature-unit C|F | language zh|en|system\n");
}

int PoolProfileCommand::run(const CliContext &context) {
    const CliArguments &args = context.args;
    const QString action = args.word(0);
    Session session(context, *this);
    PcSettingController &controller = session.controller();
    if (action == QLatin1String("list")) {
        // Prints one line per profile, with the password passed through SecretBox::mask.
        for (const PoolModel &profile : controller.pools().poolList())
            CliOutput::line(QStringLiteral("%1  %2  worker=%3  pool1=%4  pool2=%5  pool3=%6  password=%7")
                                .arg(profile.id.value_or(QString()), profile.name.value_or(QString()),
                                     profile.worker.value_or(QString()), profile.pool1.value_or(QString()),
                                     profile.pool2.value_or(QString()), profile.pool3.value_or(QString()),
                                     SecretBox::mask(profile.password.value_or(QString()))));
        return 0;
    }
    if (action == QLatin1String("add")) {
        PoolFields fields;
        fields.name = args.word(1);
        // Each pair links an option's text to the field it fills. name.mid(2) drops the "--" for
        // the lookup, while the full "--worker" names the field in the error.
        const QList<QPair<QString, QString *>> options{{QStringLiteral("--worker"), &fields.worker},
                                                       {QStringLiteral("--pool1"), &fields.pool1},
                                                       {QStringLiteral("--pool2"), &fields.pool2},
                                                       {QStringLiteral("--pool3"), &fields.pool3}};
        // NAME is checked first, so it is the one reported when several fields are missing.
        if (fields.name.trimmed().isEmpty())
            return CliOutput::failKey(QStringLiteral("该字段为必填项"), QStringLiteral("NAME"));
        for (const auto &[name, field] : options) {
            *field = option(args, name.mid(2)).value_or(QString());
            if (field->trimmed().isEmpty())
                return CliOutput::failKey(QStringLiteral("该字段为必填项"), name);
        }
        // The password is read only after every option is present, so nothing is read from
        // standard input when a field is missing. A password of only blanks is refused.
        fields.password = readSecret();
        if (fields.password.trimmed().isEmpty())
            return CliOutput::failKey(QStringLiteral("该字段为必填项"), QStringLiteral("Password"));
        return session.status(controller.pools().addPool(fields));
    }
    if (action == QLatin1String("delete")) {
        for (const PoolModel &profile : controller.pools().poolList()) {
            // The ID is compared as exact text, and a profile without an ID never matches.
            if (profile.id == args.word(1)) {
                controller.pools().delPool(profile);
                return session.status();
            }
        }
        std::fprintf(stderr, "No pool profile with id \"%s\" (see: rigwell-cli pool list)\n", qPrintable(args.word(1)));
        return 1;
    }
    return session.badUsage();
}

int CredentialsCommand::run(const CliContext &context) {
    const CliArguments &args = context.args;
    const QString action = args.word(0);
    Session session(context, *this);
    PcSettingController &controller = session.controller();
    if (action == QLatin1String("list")) {
        for (const LoginCredentialsModel &login : controller.credentials().loginCredentialsList())
            CliOutput::line(QStringLiteral("%1  %2  password=%3")
                                .arg(machineTypeName(login.machineType), login.username.value_or(QString()),
                                     SecretBox::mask(login.password.value_or(QString()))));
        return 0;
    }
    if (action != QLatin1String("set") && action != QLatin1String("delete"))
        return session.badUsage();
    // Both set and delete need a known type. An unknown type gets its own message and status 1,
    // not bad usage.
    const std::optional<QString> type = machineType(args.word(1));
    if (!type) {
        std::fprintf(stderr, "TYPE: tessel or antminer (1 or 2)\n");
        return 1;
    }
    if (action == QLatin1String("delete")) {
        // Whether a login of that type exists is not checked here; the outcome is whatever the
        // session's status reports.
        controller.credentials().doDelLoginCredentials(*type);
        return session.status();
    }
    const QString user = option(args, QStringLiteral("user")).value_or(QString());
    if (user.isEmpty())
        return CliOutput::failKey(QStringLiteral("该字段为必填项"), QStringLiteral("--user"));
    // The type is selected before the loop, so the controller checks the add against this type.
    controller.credentials().setCredentialMachineType(*type);
    // Refused before the password is asked for, as the screen checks the type first.
    for (const LoginCredentialsModel &login : controller.credentials().loginCredentialsList())
        if (login.machineType == *type)
            return session.status(controller.credentials().doAddLoginCredentials(user, QStringLiteral("-")));
    const QString password = readSecret();
    // Unlike pool add, this check does not trim, so a password of blanks gets past it.
    if (password.isEmpty())
        return CliOutput::failKey(QStringLiteral("该字段为必填项"), QStringLiteral("Password"));
    return session.status(controller.credentials().doAddLoginCredentials(user, password));
}

int ConfigCommand::run(const CliContext &context) {
    // As typed: it takes no option, and a word too many is bad usage.
    const QStringList &args = context.args.typed();
    // value(0) gives an empty text when no word was typed, which falls through to bad usage.
    const QString action = args.value(0);
    Session session(context, *this);
    const QList<QPair<QString, QString>> settings = generalSettings(session.controller());
    if (action == QLatin1String("get")) {
        const QString wanted = args.value(1);
        // A plain `get` counts as found. A named key that matches no setting leaves found false
        // and gives bad usage.
        bool found = wanted.isEmpty();
        for (const auto &[key, value] : settings) {
            if (wanted.isEmpty())
                CliOutput::line(key + QLatin1Char(' ') + value);
            else if (key == wanted) {
                CliOutput::line(value);
                found = true;
            }
        }
        return found ? 0 : session.badUsage();
    }
    // Exactly three words are needed, so "config set thread-count" with no value is bad usage.
    if (action == QLatin1String("set") && args.size() == 3)
        return setGeneral(session, args.value(1), args.value(2));
    return session.badUsage();
}
