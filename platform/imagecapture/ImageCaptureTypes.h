#pragma once

// Numbers of the image-capture layer, as its callers use them.
namespace imagecapture {

enum class TransportType { unknown, tcpip, usb };

// Functional units are addressed by type number.
namespace unit {
inline constexpr unsigned flatbed = 0;
inline constexpr unsigned documentFeeder = 3;
} // namespace unit

enum class PixelDataType { blackAndWhite = 0, gray = 1, rgb = 2 };
enum class MeasurementUnit { inches = 0, centimeters = 1, points = 2 };
enum class TransferMode { fileBased = 0, memoryBased = 1 };

} // namespace imagecapture

namespace imagecapture {

// Browsed device type mask: the scanner bit and the location bits.
namespace mask {
inline constexpr unsigned scanner = 0x0002;
inline constexpr unsigned local = 0x0100;
inline constexpr unsigned remote = 0xFE00;
} // namespace mask

} // namespace imagecapture
