#pragma once

#include <QString>
#include <string>

namespace admin {

// A password in memory: its bytes are wiped when it goes.
class Secret {
public:
    Secret() = default;
    explicit Secret(std::string bytes) : bytes_(std::move(bytes)) {}
    Secret(const Secret &) = delete;
    Secret &operator=(const Secret &) = delete;
    Secret(Secret &&other) noexcept;
    Secret &operator=(Secret &&other) noexcept;
    ~Secret();

    const std::string &Bytes() const { return bytes_; }
    bool IsEmpty() const { return bytes_.empty(); }
    bool operator==(const Secret &other) const;

private:
    void Wipe();
    std::string bytes_;
};

// Wipes a QString's characters in place, for the copy handed to HashPassword.
void WipeString(QString &text);

} // namespace admin
