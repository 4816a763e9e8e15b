/*
 * Simulates one miner's firmware behind its API and web ports. Text or JSON commands come in
 * through handleCommand(), which counts each command and then dispatches by kind: Tessel and Q905
 * boards share the text grammar with per-board differences, and Antminer units take a smaller set.
 * HTTP requests go through handleHttp() to one web console per kind. All of it reads and changes
 * m_state, the copy the farm hands out as snapshots. Some changes wait for reboot(): a new static
 * address on non-Q905 boards and the firmware of a finished piecewise upgrade. An address change
 * is reported to the caller through SimCommandOutcome::moveTo, and a reboot through `rebooted`.
 */
#include "sim_miner.h"

#include "sim_address_range.h"
#include "sim_replies.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

bool isQ905(SimMinerKind kind) {
    return kind == SimMinerKind::TesselQ905;
}

// NUL bytes are removed before trimming, so a command sent with a terminating NUL compares like
// the bare text.
QString trimmedCommand(const QByteArray &command) {
    QString text = QString::fromUtf8(command);
    text.remove(QChar(0));
    return text.trimmed();
}

bool isOneOf(const QString &value, std::initializer_list<const char *> allowed) {
    for (const char *candidate : allowed)
        if (value == QLatin1String(candidate))
            return true;
    return false;
}

QString gatewayOf(const QString &address) {
    return address.section(QLatin1Char('.'), 0, 2) + QStringLiteral(".1");
}

// The title appears both in <title> and in the <h1> heading.
QByteArray page(const QString &title, const QString &content) {
    return QStringLiteral("<!DOCTYPE html><html><head><title>%1</title></head><body><h1>%1</h1>%2</body></html>\n")
        .arg(title, content)
        .toUtf8();
}

} // namespace

// Every miner starts on DHCP with a /24 mask, a gateway at .1 of its own address, and work mode
// and level "0". m_upgradeFault is looked up by the starting address, so an unlisted address gets
// the default (no upgrade fault).
SimMiner::SimMiner(SimMinerProfile profile, const QString &address, SimFault fault, const SimFarmOptions &options)
    : m_profile(std::move(profile)), m_options(options) {
    m_state.ip = address;
    m_state.originalIp = address;
    m_state.kind = m_profile.kind;
    m_state.fault = fault;
    m_state.dna = m_profile.dna;
    m_state.cpu = m_profile.cpu;
    m_state.model = m_profile.model;
    m_state.firmwareVersion = m_profile.firmware;
    m_state.mac = m_profile.mac;
    m_state.pools = m_profile.pools;
    m_state.ipMode = QStringLiteral("D");
    m_state.mask = QStringLiteral("255.255.255.0");
    m_state.gateway = gatewayOf(address);
    m_state.workMode = QStringLiteral("0");
    m_state.workLevel = QStringLiteral("0");
    m_bootMs = QDateTime::currentMSecsSinceEpoch();
    m_uptimeBase = m_profile.acceptedBase * 3;
    m_upgradeFault = options.upgradeFaults.value(address);
}

QString SimMiner::commandName(const QByteArray &command) {
    const QString text = trimmedCommand(command);
    if (text.startsWith(QLatin1Char('{'))) {
        const QJsonDocument json = QJsonDocument::fromJson(text.toUtf8());
        const QString name = json.object().value(QLatin1String("command")).toString();
        return name.isEmpty() ? QStringLiteral("{json}") : name;
    }
    if (text.startsWith(QLatin1String("setpool|")))
        return QStringLiteral("setpool");
    if (text.startsWith(QLatin1String("ascset|0,"))) {
        // Commands that carry passwords, timestamps or firmware are counted by their verb.
        const QString verb = text.section(QLatin1Char(','), 1, 1);
        if (isOneOf(verb, {"setpool", "upgrade", "dns", "softoff"}))
            return QStringLiteral("ascset|0,") + verb;
        if (verb == QLatin1String("ip") && text.section(QLatin1Char(','), 2, 2) == QLatin1String("s"))
            return QStringLiteral("ascset|0,ip,s");
    }
    return text.left(64);
}

void SimMiner::countCommand(const QByteArray &command) {
    const QString name = commandName(command);
    ++m_state.commandCounts[name];
    ++m_state.commandsReceived;
    m_state.lastCommand = name;
}

// Every command is counted first, even one that turns out to be invalid.
SimCommandOutcome SimMiner::handleCommand(const QByteArray &command, qint64 nowMs) {
    countCommand(command);
    // A reboot is detected by comparing the counter before and after, whichever handler caused it.
    const int rebootsBefore = m_state.reboots;
    // Replies carry whole seconds, while reboot and uptime use milliseconds.
    const qint64 now = nowMs / 1000;
    const QString text = trimmedCommand(command);
    SimCommandOutcome outcome;
    if (text.startsWith(QLatin1Char('{'))) {
        QJsonParseError error;
        const QJsonDocument json = QJsonDocument::fromJson(text.toUtf8(), &error);
        // Text starting with '{' that does not parse as a JSON object gets each kind's own error
        // reply.
        if (error.error == QJsonParseError::NoError && json.isObject())
            outcome.reply = handleJson(json.object(), now, nowMs);
        else if (m_profile.kind == SimMinerKind::Antminer)
            outcome.reply = SimAntminerReplies::status('E', QStringLiteral("Invalid JSON"), now);
        else
            outcome.reply = SimTesselReplies::invalidJsonCommand(now);
    } else if (m_profile.kind == SimMinerKind::Antminer) {
        outcome.reply = handleAntminerText(text, now);
    } else {
        outcome.reply = handleTesselText(text, now, &outcome, nowMs);
    }
    outcome.rebooted = m_state.reboots != rebootsBefore;
    return outcome;
}

QByteArray SimMiner::handleTesselText(const QString &text, qint64 now, SimCommandOutcome *outcome, qint64 nowMs) {
    const SimReplyContext context{m_profile, m_state, now, elapsed(nowMs)};
    const bool q905 = isQ905(m_profile.kind);
    // The exact text "ascset|0,ip" is the network-settings query. With arguments, the same verb
    // sets the network below.
    if (text == QLatin1String("estats"))
        return SimTesselReplies::estats(context);
    if (text == QLatin1String("ascset|0,ip"))
        return SimTesselReplies::networkSettings(context);
    if (text.startsWith(QLatin1String("setpool|")))
        return q905 ? setPool(text.mid(8).split(QLatin1Char(',')), now) : SimStatusText::invalidCommand(now);
    if (!text.startsWith(QLatin1String("ascset|0,")))
        return SimStatusText::invalidCommand(now);

    const QStringList fields = text.split(QLatin1Char(','));
    const QString verb = fields.value(1);
    const QStringList args = fields.mid(2);
    const QString arg = args.join(QLatin1Char(','));

    if (verb == QLatin1String("led")) {
        // "0-1" turns the LED on and "0-0" turns it off, the same on both boards.
        if (arg == QLatin1String("0-1") || arg == QLatin1String("0-0")) {
            m_state.ledOn = arg == QLatin1String("0-1");
            return SimStatusText::setOk(m_state.ledOn ? QStringLiteral("led on") : QStringLiteral("led off"), now);
        }
        // Each board answers only its own form of the LED-state query.
        if ((!q905 && arg == QLatin1String("0-5")) || (q905 && arg == QLatin1String("0-255")))
            return SimTesselReplies::ledState(context);
        return SimStatusText::setFailed(QStringLiteral("unknown led option ") + arg, now);
    }
    // Only argument "1" reboots. Any other reboot argument falls through to the invalid-command
    // reply.
    if (verb == QLatin1String("reboot") && arg == QLatin1String("1")) {
        if (std::optional<QString> address = reboot(nowMs))
            outcome->moveTo = address;
        return SimStatusText::setOk(QStringLiteral("reboot"), now);
    }
    if (verb == QLatin1String("softoff")) {
        static const QRegularExpression q905Form(QStringLiteral("^1:\\d+$"));
        // A Q905 board needs "1:" followed by digits, while the other boards need no arguments at
        // all.
        const bool accepted = q905 ? q905Form.match(arg).hasMatch() : args.isEmpty();
        if (!accepted)
            return SimStatusText::setFailed(QStringLiteral("softoff option"), now);
        m_state.sleeping = true;
        return SimStatusText::setOk(QStringLiteral("softoff"), now);
    }
    if (verb == QLatin1String("ip")) {
        // Switching to DHCP also drops a static address still waiting for a reboot.
        if (arg == QLatin1String("d")) {
            m_state.ipMode = QStringLiteral("D");
            m_pendingAddress.clear();
            return SimStatusText::setOk(QStringLiteral("ip dhcp"), now);
        }
        // Needs exactly "s", an address, a mask and a gateway.
        if (args.value(0) == QLatin1String("s") && args.size() == 4)
            return setStaticAddress(args, now, outcome);
        return SimStatusText::setFailed(QStringLiteral("ip option ") + arg, now);
    }
    if (verb == QLatin1String("dns") && args.size() == 2) {
        m_state.dns1 = args[0];
        m_state.dns2 = args[1];
        return SimStatusText::setOk(QStringLiteral("dns"), now);
    }
    if (verb == QLatin1String("setpool"))
        return q905 ? SimStatusText::invalidCommand(now) : setPool(args, now);
    if (verb == QLatin1String("workmode")) {
        static const QRegularExpression q905Form(QStringLiteral("^set,\\d+$"));
        // Other Tessel boards take "0", "1" or "2". A Q905 board takes "set,<digits>" and stores
        // only the digits.
        if (!q905 && isOneOf(arg, {"0", "1", "2"}))
            m_state.workMode = arg;
        else if (q905 && q905Form.match(arg).hasMatch())
            m_state.workMode = args.value(1);
        else
            return SimStatusText::setFailed(QStringLiteral("workmode option ") + arg, now);
        return SimStatusText::setOk(QStringLiteral("workmode ") + m_state.workMode, now);
    }
    // Only non-Q905 boards know this verb. On a Q905 it falls through to the invalid-command
    // reply.
    if (verb == QLatin1String("power-level-set") && !q905) {
        if (!isOneOf(arg, {"0", "1", "2", "3", "4", "11", "12", "13", "14", "15", "16"}))
            return SimStatusText::setFailed(QStringLiteral("power level ") + arg, now);
        m_state.workLevel = arg;
        return SimStatusText::setOk(QStringLiteral("power level ") + arg, now);
    }
    if (verb == QLatin1String("worklevel") && q905) {
        bool ok = false;
        const int level = args.value(1).toInt(&ok);
        // Needs exactly "set" and an integer in [-4, 16]. Example: "worklevel,set,-2" stores "-2".
        if (args.value(0) != QLatin1String("set") || args.size() != 2 || !ok || level < -4 || level > 16)
            return SimStatusText::setFailed(QStringLiteral("worklevel option ") + arg, now);
        m_state.workLevel = QString::number(level);
        return SimStatusText::setOk(QStringLiteral("worklevel ") + m_state.workLevel, now);
    }
    if (verb == QLatin1String("upgrade")) {
        // A Q905 board refuses piecewise firmware and counts the attempt as an upgrade error.
        if (q905) {
            ++m_state.upgradeErrors;
            return SimStatusText::setFailed(QStringLiteral("upgrade failed, this board takes firmware by web upload"),
                                            now);
        }
        return upgradePiece(arg, now);
    }
    return SimStatusText::invalidCommand(now);
}

QByteArray SimMiner::handleAntminerText(const QString &text, qint64 now) {
    // Antminer units know only a few text forms: softoff with no argument, and workmode or
    // power-level-set with one value.
    if (text == QLatin1String("ascset|0,softoff")) {
        m_state.sleeping = true;
        return SimStatusText::line('S', 119, QStringLiteral("softoff"), now);
    }
    const QStringList fields = text.split(QLatin1Char(','));
    if (fields.size() == 3 && fields[0] == QLatin1String("ascset|0")) {
        if (fields[1] == QLatin1String("workmode") && isOneOf(fields[2], {"0", "1", "2"})) {
            m_state.workMode = fields[2];
            return SimStatusText::line('S', 119, QStringLiteral("workmode ") + fields[2], now);
        }
        // The power level is stored without any check on its value.
        if (fields[1] == QLatin1String("power-level-set")) {
            m_state.workLevel = fields[2];
            return SimStatusText::line('S', 119, QStringLiteral("power level ") + fields[2], now);
        }
    }
    return SimStatusText::invalidCommand(now);
}

QByteArray SimMiner::handleJson(const QJsonObject &request, qint64 now, qint64 nowMs) {
    const QString command = request.value(QLatin1String("command")).toString();
    const SimReplyContext context{m_profile, m_state, now, elapsed(nowMs)};
    // Tessel and Q905 boards answer only version, pools and stats over JSON.
    if (m_profile.kind != SimMinerKind::Antminer) {
        if (command == QLatin1String("version"))
            return SimTesselReplies::version(context);
        if (command == QLatin1String("pools"))
            return SimTesselReplies::pools(context);
        if (command == QLatin1String("stats"))
            return SimTesselReplies::statsJson(context);
        return SimTesselReplies::invalidJsonCommand(now);
    }
    if (command == QLatin1String("stats"))
        return SimAntminerReplies::stats(context);
    if (command == QLatin1String("pools"))
        return SimAntminerReplies::pools(context);
    if (command == QLatin1String("version"))
        return SimAntminerReplies::version(context);
    if (command == QLatin1String("restart")) {
        // The address reboot() returns is not used here.
        reboot(nowMs);
        return SimAntminerReplies::status('S', QStringLiteral("restart"), now);
    }
    if (command == QLatin1String("addpool")) {
        const QStringList fields = request.value(QLatin1String("parameter")).toString().split(QLatin1Char(','));
        if (fields.size() < 2 || fields[0].isEmpty())
            return SimAntminerReplies::status('E', QStringLiteral("Invalid addpool parameter"), now);
        // The password is everything after the user, joined again, so commas in a password
        // survive.
        const SimPoolSlot pool{fields[0], fields[1], fields.mid(2).join(QLatin1Char(','))};
        // The list keeps the three pools added last, so three addpools replace the whole list.
        for (qsizetype i = 0; i < m_state.pools.size(); ++i)
            if (m_state.pools[i].url == pool.url)
                m_state.pools.removeAt(i--);
        m_state.pools.append(pool);
        // Example: pools [A, B, C] plus addpool D gives [B, C, D]. Adding B again to [A, B, C]
        // gives [A, C, B].
        while (m_state.pools.size() > 3)
            m_state.pools.removeFirst();
        return SimAntminerReplies::status('S', QStringLiteral("Added pool '%1'").arg(pool.url), now);
    }
    return SimAntminerReplies::status('E', QStringLiteral("Invalid command"), now);
}

QByteArray SimMiner::setPool(const QStringList &fields, qint64 now) {
    // The fields are login user, login password, slot, url, pool user and pool password. A comma
    // inside any of them changes the count and fails here.
    if (fields.size() != 6)
        return SimStatusText::setFailed(QStringLiteral("setpool needs 6 fields"), now);
    if (fields[0] != m_options.webUser || fields[1] != m_options.webPassword)
        return SimStatusText::setFailed(QStringLiteral("invalid user or password"), now);
    bool ok = false;
    const int slot = fields[2].toInt(&ok);
    if (!ok || slot < 0 || slot > 2)
        return SimStatusText::setFailed(QStringLiteral("pool slot ") + fields[2], now);
    // Pads the list with empty slots. Example: one pool and slot 2 appends two empty slots, then
    // fills the last.
    while (m_state.pools.size() <= slot)
        m_state.pools.append(SimPoolSlot());
    m_state.pools[slot] = {fields[3], fields[4], fields[5]};
    return SimStatusText::setOk(QStringLiteral("setpool %1").arg(slot), now);
}

QByteArray SimMiner::setStaticAddress(const QStringList &args, qint64 now, SimCommandOutcome *outcome) {
    // An address that canonical() cannot read comes back empty and is refused.
    const QString address = SimAddressRange::canonical(args[1]);
    if (address.isEmpty())
        return SimStatusText::setFailed(QStringLiteral("ip address ") + args[1], now);
    // The simulated farm lives on loopback: an address it could not serve is refused, not taken.
    if (!SimAddressRange::isLoopback(address))
        return SimStatusText::setFailed(QStringLiteral("ip address outside 127.0.0.0/8 ") + address, now);
    m_state.ipMode = QStringLiteral("S");
    m_state.staticIp = address;
    m_state.mask = args[2];
    m_state.gateway = args[3];
    // A Q905 board takes the new address at once; the others at their next reboot.
    if (address != m_state.ip) {
        if (isQ905(m_profile.kind))
            outcome->moveTo = address;
        else
            m_pendingAddress = address;
    }
    return SimStatusText::setOk(QStringLiteral("ip static ") + address, now);
}

QByteArray SimMiner::upgradePiece(const QString &hex, qint64 now) {
    QString error;
    const std::optional<SimUpgradePiece> piece = SimUpgradePiece::parse(hex.toLatin1(), &error);
    // A bad piece makes the image incomplete again and counts an error. What happens to the pieces
    // already taken is up to m_transfer.
    if (!piece || !m_transfer.accept(*piece, &error)) {
        ++m_state.upgradeErrors;
        m_state.upgradeComplete = false;
        return SimStatusText::setFailed(QStringLiteral("upgrade failed, ") + error, now);
    }
    m_state.upgradePieces = m_transfer.pieces();
    m_state.upgradeBytes = m_transfer.received();
    m_state.upgradeFileSize = m_transfer.fileSize();
    m_state.upgradeComplete = m_transfer.isComplete();
    // The threshold counts pieces taken in total, so every later piece keeps the miner Silent. A
    // value of 0 silences it on the first accepted piece.
    if (m_upgradeFault.silentAfterPieces >= 0 && m_transfer.pieces() >= m_upgradeFault.silentAfterPieces)
        m_state.fault = SimFault::Silent; // from the next connection on
    // A rejected image counts an error and is never hashed or staged, so imageSha256 and the
    // firmware version keep their old values.
    if (m_state.upgradeComplete && m_upgradeFault.rejectImage) {
        ++m_state.upgradeErrors;
        m_state.upgradeComplete = false;
        return SimStatusText::setFailed(QStringLiteral("upgrade failed, image check failed"), now);
    }
    if (m_state.upgradeComplete) {
        m_state.imageSha256 =
            QString::fromLatin1(QCryptographicHash::hash(m_transfer.image(), QCryptographicHash::Sha256).toHex());
        // The new version is staged and applied only by reboot().
        m_pendingFirmware = simFirmwareWithStamp(m_profile.firmware, m_transfer.stamp());
        return SimStatusText::setOk(QStringLiteral("upgrade complete, reboot to apply"), now);
    }
    return SimStatusText::setOk(QStringLiteral("upgrade piece %1 at %2").arg(piece->cmdId).arg(piece->offset), now);
}

// Clears the LED and sleep and restarts the uptime clock from nowMs. Staged firmware is applied,
// and any pending address is returned for the caller to move to.
std::optional<QString> SimMiner::reboot(qint64 nowMs) {
    ++m_state.reboots;
    m_state.ledOn = false;
    m_state.sleeping = false;
    m_bootMs = nowMs;
    m_uptimeBase = 0;
    if (!m_pendingFirmware.isEmpty())
        m_state.firmwareVersion = std::exchange(m_pendingFirmware, QString());
    if (m_pendingAddress.isEmpty())
        return std::nullopt;
    return std::exchange(m_pendingAddress, QString());
}

SimHttpResponse SimMiner::handleHttp(const SimHttpRequest &request, qint64 nowMs) {
    switch (m_profile.kind) {
    case SimMinerKind::Tessel:
        return tesselWeb(request);
    case SimMinerKind::TesselQ905:
        return q905Web(request, nowMs);
    case SimMinerKind::Antminer:
        return antminerWeb(request);
    }
    // The switch covers every kind, so this is reached only for a value outside the enum.
    return {404, "text/plain", "not found\n"};
}

SimHttpResponse SimMiner::tesselWeb(const SimHttpRequest &request) {
    const QString path = request.path();
    if (path == QLatin1String("/dashboard.cgi")) {
        if (request.method() != QLatin1String("POST"))
            return {405, "text/plain", "POST only\n"};
        // The login is checked against the farm-wide web user and password from the POST form
        // body. Only a successful login is counted.
        if (request.formValue(QStringLiteral("username")) != m_options.webUser ||
            request.formValue(QStringLiteral("password")) != m_options.webPassword)
            return {403, "text/html; charset=utf-8", page(QStringLiteral("Login failed"), QString())};
        ++m_state.webLogins;
        return {
            200, "text/html; charset=utf-8",
            page(QStringLiteral("Tessel dashboard"), QStringLiteral("<p>%1 %2</p>").arg(m_profile.model, m_state.ip))};
    }
    if (path == QLatin1String("/") || path == QLatin1String("/index.html"))
        return {200, "text/html; charset=utf-8",
                page(QStringLiteral("Tessel login"),
                     QStringLiteral("<form method=\"post\" action=\"/dashboard.cgi\"><input name=\"username\">"
                                    "<input name=\"password\" type=\"password\"></form>"))};
    return {404, "text/plain", "not found\n"};
}

SimHttpResponse SimMiner::q905Web(const SimHttpRequest &request, qint64 nowMs) {
    const QString path = request.path();
    if (path == QLatin1String("/get_auth.cgi")) {
        // A configured reply is looked up by the starting address, so it still applies after the
        // miner moves. Such a reply leaves m_challenge unchanged.
        if (const auto broken = m_options.challengeReplies.constFind(m_state.originalIp);
            broken != m_options.challengeReplies.constEnd())
            return {200, "text/plain", *broken};
        // The challenge is the first 8 hex digits of SHA-256 over the DNA and the current
        // milliseconds, so each request gets a new one.
        m_challenge = QString::fromLatin1(
            QCryptographicHash::hash((m_profile.dna + QString::number(nowMs)).toUtf8(), QCryptographicHash::Sha256)
                .toHex()
                .left(8));
        // The board writes its challenge loosely: line breaks, blanks and a trailing comma.
        return {200, "text/plain", "{\n    \"auth\": \"" + m_challenge.toLatin1() + "\",\n    \"code\": \"0\",\n}\n"};
    }
    if (path == QLatin1String("/upload")) {
        if (request.method() != QLatin1String("POST"))
            return {405, "text/plain", "POST only\n"};
        bool found = false;
        const QByteArray file = request.multipartPart("file", &found);
        if (!found)
            return {400, "text/plain", "no file part\n"};
        // An empty file part still gets status 200, with the failure in the body text.
        if (file.isEmpty())
            return {200, "text/plain", "Upgrade failed(0): empty file\n"};
        if (const std::optional<SimHttpResponse> refused = takeUpload(file))
            return *refused;
        return {200, "text/plain", "Upgrade ok(1)\n"};
    }
    // Any path carrying an "auth" query value is treated as a login, before the index check below.
    const QString auth = request.query(QStringLiteral("auth"));
    if (!auth.isEmpty()) {
        // The expected token is the current challenge followed by the first 24 hex digits of
        // SHA-256 of the web password.
        const QString token =
            m_challenge +
            QString::fromLatin1(
                QCryptographicHash::hash(m_options.webPassword.toUtf8(), QCryptographicHash::Sha256).toHex().left(24));
        // Without a challenge fetched first, every token is refused.
        if (m_challenge.isEmpty() || auth != token)
            return {401, "text/html; charset=utf-8", page(QStringLiteral("Login failed"), QString())};
        ++m_state.webLogins;
        return {200, "text/html; charset=utf-8",
                page(QStringLiteral("Tessel Q905 console"),
                     QStringLiteral("<p>%1 %2</p>").arg(m_profile.model, m_state.ip))};
    }
    if (path == QLatin1String("/") || path == QLatin1String("/index.html"))
        return {200, "text/html; charset=utf-8", page(QStringLiteral("Tessel Q905 login"), QString())};
    return {404, "text/plain", "not found\n"};
}

SimHttpResponse SimMiner::antminerWeb(const SimHttpRequest &request) {
    const QString path = request.path();
    if (path == QLatin1String("/cgi-bin/upgrade.cgi")) {
        if (request.method() != QLatin1String("POST"))
            return {405, "text/plain", "POST only\n"};
        bool found = false;
        const QByteArray file = request.multipartPart("file", &found);
        // A missing or empty file gets status 200 with the error code in the JSON body.
        if (!found || file.isEmpty())
            return {200, "application/json", "{\"stats\":\"error\",\"code\":\"U001\",\"msg\":\"Upload failed\"}"};
        if (const std::optional<SimHttpResponse> refused = takeUpload(file))
            return *refused;
        return {200, "application/json", "{\"stats\":\"success\",\"code\":\"U000\",\"msg\":\"Upload success\"}"};
    }
    if (path == QLatin1String("/") || path == QLatin1String("/index.html"))
        return {200, "text/html; charset=utf-8", page(m_profile.model, QString())};
    return {404, "text/plain", "not found\n"};
}

// Returns nullopt when the upload is accepted. It records the count, the size and the SHA-256, but
// does not change firmwareVersion.
std::optional<SimHttpResponse> SimMiner::takeUpload(const QByteArray &file) {
    // 0 accepts the upload. 401 answers with a login page, and any other configured status gets a
    // plain-text error. In both refusal cases nothing is recorded.
    switch (m_upgradeFault.uploadStatus) {
    case 0:
        break;
    case 401:
        return SimHttpResponse{401, "text/html; charset=utf-8", page(QStringLiteral("Login required"), QString())};
    default:
        return SimHttpResponse{m_upgradeFault.uploadStatus, "text/plain", "upgrade could not be written\n"};
    }
    ++m_state.httpUploads;
    m_state.lastUploadBytes = file.size();
    m_state.imageSha256 = QString::fromLatin1(QCryptographicHash::hash(file, QCryptographicHash::Sha256).toHex());
    return std::nullopt;
}
