// IP segments as typed by the operator: a text the validator accepts expands to at least one address
// that can be scanned (four plain decimal octets, as inet_pton and QHostAddress read them); a text it
// rejects expands to nothing.
#include "fuzz_support.h"
#include "miner/parse_ip_utils.h"

#include <QHostAddress>
#include <arpa/inet.h>

namespace {

bool scannable(const QString &ip) {
    const QByteArray bytes = ip.toLatin1();
    in_addr binary{};
    char canonical[INET_ADDRSTRLEN] = {};
    if (inet_pton(AF_INET, bytes.constData(), &binary) != 1 ||
        !inet_ntop(AF_INET, &binary, canonical, sizeof canonical))
        return false;
    // The round trip rejects octets such as "020", which some readers take for octal.
    const QHostAddress address(ip);
    return bytes == canonical && address.protocol() == QAbstractSocket::IPv4Protocol && address.toString() == ip;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString segment = fuzz::text(data, size);
    if (segment.isEmpty())
        return 0; // the required-field rule answers for the empty text
    const bool valid = !HiUtils::validatorSegment(segment).has_value();
    QList<ScanIpModel> addresses;
    try {
        addresses = ParseIpUtils::parseIpSegment(segment);
    } catch (const IpSegmentError &error) {
        fuzz::check(!valid, "an accepted segment expands without error", segment + " -> " + error.what());
    }
    if (!valid) {
        fuzz::check(addresses.isEmpty(), "a rejected segment expands to nothing", segment);
        return 0;
    }
    fuzz::check(!addresses.isEmpty(), "an accepted segment expands to an address", segment);
    for (const ScanIpModel &address : addresses)
        fuzz::check(address.ip && scannable(*address.ip), "each address is scannable",
                    segment + " -> " + address.ip.value_or(""));
    return 0;
}
