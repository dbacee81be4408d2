// SPDX-License-Identifier: GPL-3.0-or-later
// Makes benchmark pictures from photographs: random crops, flips and scales,
// written as JPEG files. The same seed and sources give the same files.
//
//   dorvane-bench-pictures --out DIR --count N [--seed S] [--size WxH]
//                          [--quality Q] [--progressive] [--grain SIGMA] [--mixed]
//                          SOURCE...
//
// Without --size every picture is a crop of random position, size and shape,
// reduced to a random longest side of 240 to 1600 pixels: a varied
// collection. Files are JPEG with 4:2:0 chroma at random quality 70 to 95
// unless --quality fixes it. With --size every picture is exactly W x H (a crop of that shape,
// scaled up or down): a set of camera-sized files. With --blocks each picture is
// a grid of random colours of the crop's size instead: pictures unlike each other. --grain adds
// Gaussian noise of that deviation, as a sensor leaves it, so that photographs scaled up from small
// sources compress like camera files. --mixed writes a share of the pictures as PNG, as progressive
// JPEG, and stored turned with an EXIF orientation tag that turns them back.
#include <vips/vips.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

struct Unref {
    void operator()(VipsImage* image) const { g_object_unref(image); }
};
using Image = std::unique_ptr<VipsImage, Unref>;

[[noreturn]] void die(const std::string& what) {
    std::fprintf(stderr, "dorvane-bench-pictures: %s: %s\n", what.c_str(), vips_error_buffer());
    std::exit(1);
}

// Runs a vips call that writes a new image into its `out` argument and takes
// ownership of that image. The call runs before `out` is read: passing both as
// arguments of one function would leave their order to the compiler.
template <class Call>
Image take(Call&& call, const std::string& what) {
    VipsImage* out = nullptr;
    if (call(&out) != 0 || out == nullptr) {
        die(what);
    }
    return Image(out);
}

struct Options {
    std::filesystem::path out;
    int count = 0;
    uint64_t seed = 1;
    int width = 0; // 0: varied sizes
    int height = 0;
    int quality = 0; // 0: random per picture
    bool progressive = false;
    double grain = 0;
    bool mixed = false;
    bool blocks = false;
    std::vector<std::string> sources;
};

[[noreturn]] void usage() {
    std::fprintf(stderr, "usage: dorvane-bench-pictures --out DIR --count N [--seed S] "
                         "[--size WxH] [--quality Q] [--progressive] [--grain SIGMA] "
                         "[--mixed] [--blocks] SOURCE...\n");
    std::exit(2);
}

Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                usage();
            }
            return argv[++i];
        };
        if (arg == "--out") {
            o.out = value();
        } else if (arg == "--count") {
            o.count = std::atoi(value().c_str());
        } else if (arg == "--seed") {
            o.seed = std::strtoull(value().c_str(), nullptr, 10);
        } else if (arg == "--size") {
            if (std::sscanf(value().c_str(), "%dx%d", &o.width, &o.height) != 2) {
                usage();
            }
        } else if (arg == "--quality") {
            o.quality = std::atoi(value().c_str());
        } else if (arg == "--progressive") {
            o.progressive = true;
        } else if (arg == "--grain") {
            o.grain = std::atof(value().c_str());
        } else if (arg == "--mixed") {
            o.mixed = true;
        } else if (arg == "--blocks") {
            o.blocks = true;
        } else if (!arg.empty() && arg[0] == '-') {
            usage();
        } else {
            o.sources.push_back(arg);
        }
    }
    if (o.out.empty() || o.count <= 0 || o.sources.empty() || o.width < 0 || o.height < 0) {
        usage();
    }
    return o;
}

// The whole photograph in memory as 8-bit sRGB without transparency, so that
// the many crops taken from it decode it once.
Image loadSource(const std::string& name) {
    Image image = take(
        [&](VipsImage** out) {
            *out = vips_image_new_from_file(name.c_str(), nullptr);
            return 0;
        },
        name);
    image = take(
        [&](VipsImage** out) {
            return vips_colourspace(image.get(), out, VIPS_INTERPRETATION_sRGB, nullptr);
        },
        name);
    if (vips_image_hasalpha(image.get())) {
        image = take(
            [&](VipsImage** out) {
                VipsArrayDouble* white = vips_array_double_newv(3, 255.0, 255.0, 255.0);
                const int status = vips_flatten(image.get(), out, "background", white, nullptr);
                vips_area_unref(VIPS_AREA(white));
                return status;
            },
            name);
    }
    image = take([&](VipsImage** out) { return vips_cast_uchar(image.get(), out, nullptr); }, name);
    return take(
        [&](VipsImage** out) {
            *out = vips_image_copy_memory(image.get());
            return 0;
        },
        name);
}

void dropWarning(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

} // namespace

int main(int argc, char** argv) {
    if (VIPS_INIT(argv[0]) != 0) {
        die("vips_init");
    }
    // Some photographs carry odd metadata; the warnings about it are noise here.
    g_log_set_handler("VIPS", G_LOG_LEVEL_WARNING, dropWarning, nullptr);
    const Options o = parse(argc, argv);
    std::filesystem::create_directories(o.out);
    std::mt19937_64 rng(o.seed);
    auto uniform = [&](double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(rng);
    };
    auto chance = [&](double p) { return uniform(0.0, 1.0) < p; };

    // Pictures are spread evenly over the sources; each source is decoded once.
    const int sourceCount = static_cast<int>(o.sources.size());
    int made = 0;
    for (int s = 0; s < sourceCount; ++s) {
        const int end = static_cast<int>(static_cast<int64_t>(o.count) * (s + 1) / sourceCount);
        if (end == made) {
            continue;
        }
        const Image source = loadSource(o.sources[s]);
        const int sw = source->Xsize;
        const int sh = source->Ysize;
        for (; made < end; ++made) {
            int cw;
            int ch;
            if (o.width > 0) {
                // The target's shape at 50 to 100 % of the largest such region.
                const double shape = static_cast<double>(o.width) / o.height;
                const double largest = std::min<double>(sw, sh * shape);
                cw = std::max(16, static_cast<int>(largest * uniform(0.5, 1.0)));
                ch = std::max(16, static_cast<int>(cw / shape));
            } else {
                // Any shape from 1:2.2 to 2.2:1, 12 to 100 % of the side.
                const double shape = std::exp(uniform(std::log(1 / 2.2), std::log(2.2)));
                cw = static_cast<int>(sw * uniform(0.12, 1.0));
                ch = static_cast<int>(cw / shape);
                if (ch > sh) {
                    ch = sh;
                    cw = static_cast<int>(ch * shape);
                }
                cw = std::clamp(cw, 16, sw);
                ch = std::clamp(ch, 16, sh);
            }
            cw = std::min(cw, sw);
            ch = std::min(ch, sh);
            const int x = std::uniform_int_distribution<int>(0, sw - cw)(rng);
            const int y = std::uniform_int_distribution<int>(0, sh - ch)(rng);
            Image picture = take(
                [&](VipsImage** out) {
                    return vips_crop(source.get(), out, x, y, cw, ch, nullptr);
                },
                "crop");
            if (o.blocks) {
                // A grid of random colours instead of the photograph: pictures
                // that resemble none of the others, for sets of many groups.
                constexpr int across = 5;
                constexpr int down = 4;
                std::vector<unsigned char> colours(across * down * 3);
                for (unsigned char& value : colours) {
                    value = static_cast<unsigned char>(rng() & 0xff);
                }
                Image grid(vips_image_new_from_memory_copy(colours.data(), colours.size(), across,
                                                           down, 3, VIPS_FORMAT_UCHAR));
                if (!grid) {
                    die("blocks");
                }
                picture = take(
                    [&](VipsImage** out) {
                        return vips_resize(grid.get(), out, static_cast<double>(cw) / across,
                                           "vscale", static_cast<double>(ch) / down, "kernel",
                                           VIPS_KERNEL_NEAREST, nullptr);
                    },
                    "blocks");
                picture = take(
                    [&](VipsImage** out) {
                        return vips_copy(picture.get(), out, "interpretation",
                                         VIPS_INTERPRETATION_sRGB, nullptr);
                    },
                    "blocks");
            }
            auto flip = [&](VipsDirection direction) {
                picture = take(
                    [&](VipsImage** out) {
                        return vips_flip(picture.get(), out, direction, nullptr);
                    },
                    "flip");
            };
            if (chance(0.5)) {
                flip(VIPS_DIRECTION_HORIZONTAL);
            }
            if (chance(0.1)) {
                flip(VIPS_DIRECTION_VERTICAL);
            }
            int w = o.width;
            int h = o.height;
            VipsSize size = VIPS_SIZE_FORCE;
            if (o.width == 0) {
                w = h = static_cast<int>(uniform(240, 1600));
                size = VIPS_SIZE_DOWN;
            }
            picture = take(
                [&](VipsImage** out) {
                    return vips_thumbnail_image(picture.get(), out, w, "height", h, "size", size,
                                                nullptr);
                },
                "scale");

            if (o.grain > 0) {
                Image noise = take(
                    [&](VipsImage** out) {
                        return vips_gaussnoise(out, picture->Xsize, picture->Ysize, "sigma",
                                               o.grain, "mean", 0.0, "seed",
                                               static_cast<int>(rng() & 0x7fffffff), nullptr);
                    },
                    "noise");
                picture = take(
                    [&](VipsImage** out) {
                        return vips_add(picture.get(), noise.get(), out, nullptr);
                    },
                    "grain");
                picture = take(
                    [&](VipsImage** out) { return vips_cast_uchar(picture.get(), out, nullptr); },
                    "grain");
            }

            // What this picture is stored as: 0 plain JPEG, 1 PNG, 2 progressive
            // JPEG, 3 JPEG stored turned with the tag that turns it back.
            int kind = 0;
            if (o.mixed) {
                const double roll = uniform(0.0, 1.0);
                kind = roll < 0.15 ? 1 : roll < 0.30 ? 2 : roll < 0.50 ? 3 : 0;
            }
            if (kind == 3) {
                // Tags 6, 3 and 8 with the turn each one undoes.
                static const struct {
                    int tag;
                    VipsAngle stored;
                } turns[] = {{6, VIPS_ANGLE_D270}, {3, VIPS_ANGLE_D180}, {8, VIPS_ANGLE_D90}};
                const auto& turn = turns[std::uniform_int_distribution<int>(0, 2)(rng)];
                picture = take(
                    [&](VipsImage** out) {
                        return vips_rot(picture.get(), out, turn.stored, nullptr);
                    },
                    "turn");
                picture =
                    take([&](VipsImage** out) { return vips_copy(picture.get(), out, nullptr); },
                         "turn");
                vips_image_set_int(picture.get(), "orientation", turn.tag);
            }

            char name[32];
            std::snprintf(name, sizeof(name), "pic-%05d.%s", made, kind == 1 ? "png" : "jpg");
            const std::string path = (o.out / name).string();
            const int quality = o.quality > 0 ? o.quality : static_cast<int>(uniform(70, 96));
            if (kind == 1) {
                if (vips_pngsave(picture.get(), path.c_str(), "compression", 6, nullptr) != 0) {
                    die(path);
                }
                continue;
            }
            // Halved chroma at every quality, as cameras and phones write it.
            if (vips_jpegsave(picture.get(), path.c_str(), "Q", quality, "interlace",
                              o.progressive || kind == 2 ? TRUE : FALSE, "subsample_mode",
                              VIPS_FOREIGN_SUBSAMPLE_ON, nullptr) != 0) {
                die(path);
            }
        }
    }
    std::printf("%d pictures in %s\n", made, o.out.c_str());
    vips_shutdown();
    return 0;
}
