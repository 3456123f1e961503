/*
 * Reads, writes, interpolates and accumulates the animatable properties of a presented appearance
 * by key path. Plain key paths are looked up in the kProperties table, whose entries read a field
 * into an AnimationValue and write it back only from a value of the same type. Key paths under
 * "transform." instead decompose the affine transform, read or replace one part and recompose it.
 * Interpolation picks the lerp overload for the values' common type, and affine transforms go
 * through the same decomposition so a rotation keeps its scale as it turns.
 */
#include "platform/render/AnimatedValues.h"

#include <cmath>
#include <numbers>

namespace platform {
namespace {

// An affine transform as translation, then rotation, then scale and shear (column form
// R(angle) · [[scaleX, shear], [0, scaleY]]).
struct DecomposedTransform {
    double translateX = 0;
    double translateY = 0;
    double angle = 0;
    double scaleX = 1;
    double scaleY = 1;
    double shear = 0;
};

// The first column gives scaleX and the angle; the second column, turned back by that angle, gives
// shear and scaleY. Example: a 90° turn at scale 2 (a 0, b 2, c −2, d 0) gives scaleX 2, angle
// π/2, shear 0, scaleY 2. A mirror in x (a −1, d 1) comes out as angle π and scaleY −1.
DecomposedTransform decompose(const AffineTransform& t) {
    DecomposedTransform parts;
    parts.translateX = t.tx;
    parts.translateY = t.ty;
    parts.scaleX = std::hypot(t.a, t.b);
    // With a zero first column the angle is taken as 0.
    parts.angle = parts.scaleX > 0 ? std::atan2(t.b, t.a) : 0;
    const double cosine = std::cos(parts.angle), sine = std::sin(parts.angle);
    parts.shear = t.c * cosine + t.d * sine;
    parts.scaleY = -t.c * sine + t.d * cosine;
    return parts;
}

// The inverse of decompose: the first column is scaleX along the angle, the second is (shear,
// scaleY) turned by the angle.
AffineTransform recompose(const DecomposedTransform& parts) {
    const double cosine = std::cos(parts.angle), sine = std::sin(parts.angle);
    return {parts.scaleX * cosine,
            parts.scaleX * sine,
            parts.shear * cosine - parts.scaleY * sine,
            parts.shear * sine + parts.scaleY * cosine,
            parts.translateX,
            parts.translateY};
}

// Keeps the entries of the 4×4 matrix that act on x and y and the x/y translation; z and
// perspective terms are dropped.
AffineTransform flattened(const CATransform3D& t) { return {t.m[0], t.m[1], t.m[4], t.m[5], t.m[12], t.m[13]}; }

double lerp(double from, double to, double progress) { return from + (to - from) * progress; }

AffineTransform lerp(const AffineTransform& from, const AffineTransform& to, double progress) {
    const DecomposedTransform a = decompose(from);
    DecomposedTransform b = decompose(to);
    const double turn = 2 * std::numbers::pi;
    // atan2 gives angles in (−π, π], so one shift by a full turn brings the difference within π.
    // From 170° to −170°, b becomes 190°, and the turn passes through 180° rather than back
    // through 0°.
    if (b.angle - a.angle > std::numbers::pi) {
        b.angle -= turn;
    } else if (a.angle - b.angle > std::numbers::pi) {
        b.angle += turn;
    }
    return recompose({lerp(a.translateX, b.translateX, progress), lerp(a.translateY, b.translateY, progress),
                      lerp(a.angle, b.angle, progress), lerp(a.scaleX, b.scaleX, progress),
                      lerp(a.scaleY, b.scaleY, progress), lerp(a.shear, b.shear, progress)});
}

Point lerp(Point from, Point to, double progress) { return {lerp(from.x, to.x, progress), lerp(from.y, to.y, progress)}; }

Size lerp(Size from, Size to, double progress) {
    return {lerp(from.width, to.width, progress), lerp(from.height, to.height, progress)};
}

Rect lerp(const Rect& from, const Rect& to, double progress) {
    return {lerp(from.origin, to.origin, progress), lerp(from.size, to.size, progress)};
}

UIColor lerp(const UIColor& from, const UIColor& to, double progress) {
    return {lerp(from.red, to.red, progress), lerp(from.green, to.green, progress), lerp(from.blue, to.blue, progress),
            lerp(from.alpha, to.alpha, progress)};
}

// Two 3-D transforms are interpolated entry by entry, without the decomposition used for affine
// ones.
CATransform3D lerp(const CATransform3D& from, const CATransform3D& to, double progress) {
    CATransform3D result;
    for (std::size_t index = 0; index < result.m.size(); ++index) {
        result.m[index] = lerp(from.m[index], to.m[index], progress);
    }
    return result;
}

// The value as an affine transform, for transforms of either kind.
const AffineTransform* asAffine(const AnimationValue& value, AffineTransform& storage) {
    // The result points either into value or into storage, so storage must outlive its use.
    if (const auto* affine = std::get_if<AffineTransform>(&value)) {
        return affine;
    }
    if (const auto* solid = std::get_if<CATransform3D>(&value)) {
        storage = flattened(*solid);
        return &storage;
    }
    return nullptr;
}

void setTransformPart(PresentedAppearance& look, std::string_view part, const AnimationValue& value) {
    // Only the named part changes; the others come from decomposing the current transform. An
    // unknown part or a value of the wrong type returns before recompose, leaving the transform as
    // it was.
    DecomposedTransform parts = decompose(look.transform);
    if (const auto* number = std::get_if<double>(&value)) {
        if (part == "rotation" || part == "rotation.z") {
            parts.angle = *number;
        } else if (part == "scale") {
            parts.scaleX = *number;
            parts.scaleY = *number;
        } else if (part == "scale.x") {
            parts.scaleX = *number;
        } else if (part == "scale.y") {
            parts.scaleY = *number;
        } else if (part == "translation.x") {
            parts.translateX = *number;
        } else if (part == "translation.y") {
            parts.translateY = *number;
        } else {
            return;
        }
    } else if (const auto* size = std::get_if<Size>(&value); size != nullptr && part == "translation") {
        parts.translateX = size->width;
        parts.translateY = size->height;
    } else if (const auto* point = std::get_if<Point>(&value); point != nullptr && part == "translation") {
        parts.translateX = point->x;
        parts.translateY = point->y;
    } else {
        return;
    }
    look.transform = recompose(parts);
}

AnimationValue transformPart(const AffineTransform& transform, std::string_view part) {
    const DecomposedTransform parts = decompose(transform);
    if (part == "rotation" || part == "rotation.z") {
        return parts.angle;
    }
    // "scale" reads back scaleX, as setting it sets both.
    if (part == "scale" || part == "scale.x") {
        return parts.scaleX;
    }
    if (part == "scale.y") {
        return parts.scaleY;
    }
    if (part == "translation.x") {
        return parts.translateX;
    }
    if (part == "translation.y") {
        return parts.translateY;
    }
    if (part == "translation") {
        // "translation" is read as a Size, though a Point can also set it.
        return Size{parts.translateX, parts.translateY};
    }
    // An unknown part gives the empty value.
    return {};
}

// A property of the appearance that a key path names: how to read it, and how to set it from a
// value of its own type (values of another type are ignored).
struct Property {
    std::string_view keyPath;
    AnimationValue (*read)(const PresentedAppearance&);
    void (*write)(PresentedAppearance&, const AnimationValue&);
};

template <class T>
void assignIf(T& field, const AnimationValue& value) {
    if (const auto* typed = std::get_if<T>(&value)) {
        field = *typed;
    }
}

// `field` reaches the property in an appearance, const or not.
template <auto field>
Property property(std::string_view keyPath) {
    // The accessor takes auto&, so one lambda yields a const reference for read, which copies the
    // field into the variant, and a mutable one for write, which goes through assignIf.
    return {keyPath, [](const PresentedAppearance& look) -> AnimationValue { return field(look); },
            [](PresentedAppearance& look, const AnimationValue& value) { assignIf(field(look), value); }};
}

// Key paths match exactly. "opacity" is the appearance's alpha, and "transform" accepts either
// transform kind, flattening a 3-D one.
const Property kProperties[] = {
    property<[](auto& look) -> auto& { return look.center; }>("position"),
    property<[](auto& look) -> auto& { return look.center.x; }>("position.x"),
    property<[](auto& look) -> auto& { return look.center.y; }>("position.y"),
    property<[](auto& look) -> auto& { return look.bounds; }>("bounds"),
    property<[](auto& look) -> auto& { return look.bounds.origin; }>("bounds.origin"),
    property<[](auto& look) -> auto& { return look.bounds.size; }>("bounds.size"),
    property<[](auto& look) -> auto& { return look.bounds.size.width; }>("bounds.size.width"),
    property<[](auto& look) -> auto& { return look.bounds.size.height; }>("bounds.size.height"),
    property<[](auto& look) -> auto& { return look.anchorPoint; }>("anchorPoint"),
    property<[](auto& look) -> auto& { return look.alpha; }>("opacity"),
    property<[](auto& look) -> auto& { return look.backgroundColor; }>("backgroundColor"),
    property<[](auto& look) -> auto& { return look.cornerRadius; }>("cornerRadius"),
    property<[](auto& look) -> auto& { return look.borderWidth; }>("borderWidth"),
    property<[](auto& look) -> auto& { return look.borderColor; }>("borderColor"),
    Property{"transform", [](const PresentedAppearance& look) -> AnimationValue { return look.transform; },
             [](PresentedAppearance& look, const AnimationValue& value) {
                 AffineTransform storage;
                 if (const AffineTransform* transform = asAffine(value, storage)) {
                     look.transform = *transform;
                 }
             }},
};

const Property* propertyAt(std::string_view keyPath) {
    // Linear search; the first entry with an equal key path wins.
    for (const Property& property : kProperties) {
        if (property.keyPath == keyPath) {
            return &property;
        }
    }
    return nullptr;
}

constexpr std::string_view kTransformPrefix = "transform.";

}  // namespace

AnimationValue valueForKeyPath(const PresentedAppearance& look, std::string_view keyPath) {
    if (const Property* property = propertyAt(keyPath)) {
        return property->read(look);
    }
    // The table is tried first, so "transform" itself is read whole, and only longer "transform."
    // paths reach transformPart.
    if (keyPath.starts_with(kTransformPrefix)) {
        return transformPart(look.transform, keyPath.substr(kTransformPrefix.size()));
    }
    return {};
}

void setValueForKeyPath(PresentedAppearance& look, std::string_view keyPath, const AnimationValue& value) {
    if (const Property* property = propertyAt(keyPath)) {
        property->write(look, value);
    } else if (keyPath.starts_with(kTransformPrefix)) {
        setTransformPart(look, keyPath.substr(kTransformPrefix.size()), value);
    }
}

AnimationValue interpolate(const AnimationValue& from, const AnimationValue& to, double progress) {
    // Values of different types interpolate only when both are transforms, of either kind; both
    // are then flattened and go through the decomposed lerp. Any other mix jumps from `from` to
    // `to` at the halfway point.
    if (from.index() != to.index()) {
        AffineTransform fromStorage, toStorage;
        const AffineTransform* fromAffine = asAffine(from, fromStorage);
        const AffineTransform* toAffine = asAffine(to, toStorage);
        if (fromAffine != nullptr && toAffine != nullptr) {
            return lerp(*fromAffine, *toAffine, progress);
        }
        return progress < 0.5 ? from : to;
    }
    // For values of one type, the lerp overload for that type is chosen at compile time, and the
    // empty value stays empty. progress is not clamped, so values outside 0 to 1 extrapolate.
    return std::visit(
        [&](const auto& start) -> AnimationValue {
            using T = std::decay_t<decltype(start)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return start;
            } else {
                return lerp(start, std::get<T>(to), progress);
            }
        },
        from);
}

AnimationValue accumulate(const AnimationValue& value, const AnimationValue& from, const AnimationValue& to, int times) {
    // Only doubles and points add up. All three values must share a type and times must be
    // positive, or value comes back unchanged. Example: value 0.5, from 0, to 1, times 2 gives
    // 2.5.
    if (times <= 0 || value.index() != from.index() || from.index() != to.index()) {
        return value;
    }
    if (const auto* number = std::get_if<double>(&value)) {
        return *number + times * (std::get<double>(to) - std::get<double>(from));
    }
    if (const auto* point = std::get_if<Point>(&value)) {
        const Point a = std::get<Point>(from), b = std::get<Point>(to);
        return Point{point->x + times * (b.x - a.x), point->y + times * (b.y - a.y)};
    }
    return value;
}

}  // namespace platform
