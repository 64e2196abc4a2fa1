#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A small EBML parser for checking the layout of generated Matroska files.
struct EbmlElement {
    uint32_t id = 0;
    uint64_t offset = 0;     // of the element's first byte
    uint64_t dataOffset = 0; // of its payload
    uint64_t size = 0;
    bool unknownSize = false;
    std::vector<EbmlElement> children; // masters only

    const EbmlElement* child(uint32_t id) const;
    std::vector<const EbmlElement*> all(uint32_t id) const;
};

class EbmlReader {
public:
    explicit EbmlReader(const std::string& path);

    const std::vector<EbmlElement>& top() const { return top_; }
    const std::vector<uint8_t>& bytes() const { return data_; }

    uint64_t uintValue(const EbmlElement& e) const;
    double floatValue(const EbmlElement& e) const;
    std::string stringValue(const EbmlElement& e) const;

private:
    std::vector<EbmlElement> parse(uint64_t begin, uint64_t end, int depth);

    std::vector<uint8_t> data_;
    std::vector<EbmlElement> top_;
};
