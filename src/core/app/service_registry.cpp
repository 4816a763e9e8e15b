/*
 * Keeps the registry's map as a function-local static, built on first use whatever the order of
 * static initialisation.
 */
#include "service_registry.h"

std::unordered_map<std::type_index, void *> &ServiceRegistry::map() {
    static std::unordered_map<std::type_index, void *> services;
    return services;
}

void *ServiceRegistry::lookup(std::type_index type) {
    const auto it = map().find(type);
    return it == map().end() ? nullptr : it->second;
}
