/*
 * Keys live in keys_ under their exact path, which is case-sensitive. openKey hands out a fresh
 * handle mapped to the Key, queryValue reads through that handle, and closeKey drops the mapping.
 * The opens and closes lists record each call, refused ones too, and openKeyCount shows how many
 * handles are still open. setValue creates a missing key as writable, so a test needs addKey only
 * for read-only keys.
 */
#pragma once

#include "core/host/registry.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

// An in-memory registry under HKEY_LOCAL_MACHINE. A key may be marked
// read-only for the account: opening it with any right beyond reading is then
// refused, as the system refuses it. Records every open and close.
class FakeRegistry : public platform::Registry
{
public:
    struct Value
    {
        uint32_t type;
        std::vector<uint8_t> data;
    };
    struct Key
    {
        bool writable = true;
        std::map<std::string, Value> values;
    };

    // Creates the key if it is absent; on an existing key it changes only writable and keeps the
    // values.
    Key& addKey(const std::string& path, bool writable = true)
    {
        Key& key = keys_[path];
        key.writable = writable;
        return key;
    }
    // A text value stored the way the system stores it: with its terminating zero.
    void setText(const std::string& path, const std::string& name, const std::string& text,
                 uint32_t type = platform::REG_SZ)
    {
        std::vector<uint8_t> data(text.begin(), text.end());
        // Example: "ab" is stored as the 3 bytes a, b and 0.
        data.push_back(0);
        setValue(path, name, type, std::move(data));
    }
    void setValue(const std::string& path, const std::string& name, uint32_t type, std::vector<uint8_t> data)
    {
        // Replaces any value of the same name.
        keys_[path].values[name] = Value{type, std::move(data)};
    }

    platform::RegistryResult openKey(platform::RegistryHandle root, const std::string& subKey, uint32_t,
                                     uint32_t access, platform::RegistryHandle& result) override
    {
        // Zeroed first, so every failure leaves the handle at 0.
        result = 0;
        // Recorded before any check, so missing and refused opens show up too.
        opens.push_back({subKey, access});
        const auto key = keys_.find(subKey);
        if (root != platform::HKEY_LOCAL_MACHINE || key == keys_.end())
            return platform::ERROR_FILE_NOT_FOUND;
        // Any access bit outside KEY_READ is refused on a read-only key; KEY_READ or a subset of
        // it passes.
        if (!key->second.writable && (access & ~platform::KEY_READ) != 0)
            return platform::ERROR_ACCESS_DENIED;
        // Handles count up from 0x100 and are never reused, so a closed handle stays invalid.
        result = nextHandle_++;
        open_[result] = &key->second;
        return platform::ERROR_SUCCESS;
    }

    platform::RegistryResult queryValue(platform::RegistryHandle key, const std::string& valueName, uint32_t& type,
                                        uint8_t* data, uint32_t& size) override
    {
        const auto open = open_.find(key);
        if (open == open_.end())
            return platform::ERROR_INVALID_HANDLE;
        const auto value = open->second->values.find(valueName);
        if (value == open->second->values.end())
            return platform::ERROR_FILE_NOT_FOUND;
        const auto needed = static_cast<uint32_t>(value->second.data.size());
        type = value->second.type;
        // Too small: size becomes the needed byte count, type is still set, and nothing is copied;
        // "ab" stored by setText with size 2 gives ERROR_MORE_DATA and size 3.
        if (needed > size) {
            size = needed;
            return platform::ERROR_MORE_DATA;
        }
        std::copy(value->second.data.begin(), value->second.data.end(), data);
        size = needed;
        return platform::ERROR_SUCCESS;
    }

    platform::RegistryResult closeKey(platform::RegistryHandle key) override
    {
        closes.push_back(key);
        // A second close of the same handle gives ERROR_INVALID_HANDLE, yet both closes are
        // recorded.
        return open_.erase(key) == 1 ? platform::ERROR_SUCCESS : platform::ERROR_INVALID_HANDLE;
    }

    std::size_t openKeyCount() const { return open_.size(); }

    struct Open
    {
        std::string path;
        uint32_t access;
    };
    std::vector<Open> opens;
    std::vector<platform::RegistryHandle> closes;

private:
    std::map<std::string, Key> keys_;
    std::map<platform::RegistryHandle, Key*> open_;
    platform::RegistryHandle nextHandle_ = 0x100;
};
