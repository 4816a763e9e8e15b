#pragma once

#include <typeindex>
#include <unordered_map>

// Process-wide lookup of the long-lived services and screen controllers by type (main thread only).
// The registry does not own what it holds; services live until the process ends.
class ServiceRegistry {
public:
    template <typename T> static void put(T *service) { map()[std::type_index(typeid(T))] = service; }
    template <typename T> static T *find() { return static_cast<T *>(lookup(std::type_index(typeid(T)))); }
    template <typename T> static bool isRegistered() { return map().count(std::type_index(typeid(T))) > 0; }
    template <typename T> static void remove() { map().erase(std::type_index(typeid(T))); }
    static void clear() { map().clear(); }

private:
    static std::unordered_map<std::type_index, void *> &map();
    static void *lookup(std::type_index type);
};
