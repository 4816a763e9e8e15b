// The Tessel version and pools readers; what they read survives a trip through the JSON form.
#include "fuzz_support.h"
#include "model/machine_pool_model.h"
#include "model/machine_version_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString input = fuzz::text(data, size);
    fuzz::allowingInvalid([&] {
        const MachineVersionModel version = MachineVersionModel::fromReply(input);
        fuzz::check(MachineVersionModel::fromJson(version.toJson()) == version, "version JSON round trip",
                    version.toString());
    });
    fuzz::allowingInvalid([&] {
        MachinePoolModel::readReply(input, [](const MachinePoolModel &pool) {
            fuzz::check(MachinePoolModel::fromJson(pool.toJson()) == pool, "pool JSON round trip", pool.toString());
        });
    });
    return 0;
}
