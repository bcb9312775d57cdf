#pragma once

#include <cstddef>
#include <memory>
#include <stdexcept>

namespace report {

// Values appended by one thread while other threads read the values appended
// before: they live in blocks of a fixed size that never move, listed in a table
// of a fixed size allocated once, so an append never copies what a reader may be
// reading (a vector would move its values when it grows). The writer tells the
// readers how many values there are by means of its own (an atomic count, a
// mutex); a reader reads only below that count.
template <typename T, std::size_t BlockSize, std::size_t MaxBlocks>
class StableBlocks {
public:
    StableBlocks() : blocks_(std::make_unique<std::unique_ptr<T[]>[]>(MaxBlocks)) {}

    std::size_t size() const { return size_; }

    void push_back(T value) {
        const std::size_t block = size_ / BlockSize;
        if (size_ % BlockSize == 0) {
            if (block >= MaxBlocks)
                throw std::length_error("too many values for a report");
            blocks_[block] = std::make_unique<T[]>(BlockSize);
        }
        blocks_[block][size_ % BlockSize] = std::move(value);
        ++size_;
    }

    const T& operator[](std::size_t i) const { return blocks_[i / BlockSize][i % BlockSize]; }
    T& operator[](std::size_t i) { return blocks_[i / BlockSize][i % BlockSize]; }

private:
    std::unique_ptr<std::unique_ptr<T[]>[]> blocks_;
    std::size_t size_ = 0;   // the writer's own count
};

}  // namespace report
