// A processor model of the noise vertex program and of the octave sum the
// noise pass blends into its target, for comparing with the real device.
// Written from the program's instruction list, one statement per line, in
// single precision; it shares no code with the program.
#pragma once

#include <windows.h>

#include <math.h>
#include <vector>

namespace noise_model
{

struct Vec4
{
    float x, y, z, w;
};

// The constant registers the program reads: c0, c1, c2 and the tables from c3.
struct Constants
{
    Vec4 c[96];
};

inline float Frc(float value)
{
    return value - floorf(value);
}

// The table indices the program loads into a0, in the order it loads them.
struct AddressTrace
{
    static constexpr int LOADS = 14;
    int index[LOADS];
    int count;
};

// A vs.1.1 load of the address register (mov a0.x) takes the floor of the
// value: an index computed as 13.999999 reads register 13, not 14.
inline int AddressOf(float value, AddressTrace* pTrace)
{
    const int index = static_cast<int>(floorf(value));
    if (pTrace && pTrace->count < AddressTrace::LOADS)
    {
        pTrace->index[pTrace->count++] = index;
    }
    return index;
}

inline float Dp3(const Vec4& a, const Vec4& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// One execution of NoiseVertexShader for the noise point q (input v3); returns
// the output colour (oD0) before the output clamp. pTrace, if given, receives
// every a0 load.
inline Vec4 RunNoiseProgram(const Constants& k, const Vec4& v3, AddressTrace* pTrace = nullptr)
{
    const Vec4* c = k.c;
    Vec4 r0, r1 = {}, r2 = {}, r3 = {}, r4 = {}, r5, r6 = {}, r7 = {}, r8 = {}, r9 = {}, r10 = {}, r11 = {};
    int a0 = 0;

    r0 = v3;                                                          // mov r0, v3
    r0.x = r0.x + c[2].x, r0.y = r0.y + c[2].y, r0.z = r0.z + c[2].z; // add r0.xyz, r0.xyz, c[2].xyz
    r0.x = r0.x * c[1].w, r0.y = r0.y * c[1].w, r0.z = r0.z * c[1].w; // mul r0.xyz, r0.xyz, c[1].www
    r5 = r0;                                                          // mov r5, r0
    r2.x = r0.z, r2.y = r0.w;                                         // mov r2.xy, r0.zw
    r2.x = Frc(r2.x), r2.y = Frc(r2.y);                               // frc r2.xy, r2.xy
    r0.x = Frc(r0.x), r0.y = Frc(r0.y);                               // frc r0.xy, r0.xy
    r0.z = r2.x;                                                      // mov r0.z, r2.x
    r4.x = r5.x - r0.x, r4.y = r5.y - r0.y, r4.z = r5.z - r0.z;       // add r4.xyz, r5.xyz, -r0.xyz
    r5.x = r4.x, r5.y = r4.y, r5.z = r4.z;                            // mov r5.xyz, r4.xyz
    r4.x = r5.x + c[0].y, r4.y = r5.y + c[0].y, r4.z = r5.z + c[0].y; // add r4.xyz, r5.xyz, c[0].yyy
    r4.x = r4.x * c[1].x, r4.y = r4.y * c[1].x, r4.z = r4.z * c[1].x; // mul r4.xyz, r4.xyz, c[1].xxx
    r2.x = r4.z, r2.y = r4.y;                                         // mov r2.xy, r4.zy
    r4.x = Frc(r4.x), r4.y = Frc(r4.y);                               // frc r4.xy, r4.xy
    r2.x = Frc(r2.x), r2.y = Frc(r2.y);                               // frc r2.xy, r2.xy
    r4.z = r2.x;                                                      // mov r4.z, r2.x
    r9.x = r4.x * c[1].y, r9.y = r4.y * c[1].y, r9.z = r4.z * c[1].y; // mul r9.xyz, r4.xyz, c[1].yyy
    r4.x = r5.x, r4.y = r5.y, r4.z = r5.z;                            // mov r4.xyz, r5.xyz
    r4.x = r4.x * c[1].x, r4.y = r4.y * c[1].x, r4.z = r4.z * c[1].x; // mul r4.xyz, r4.xyz, c[1].xxx
    r2.x = r4.z, r2.y = r4.y;                                         // mov r2.xy, r4.zy
    r4.x = Frc(r4.x), r4.y = Frc(r4.y);                               // frc r4.xy, r4.xy
    r2.x = Frc(r2.x), r2.y = Frc(r2.y);                               // frc r2.xy, r2.xy
    r4.z = r2.x;                                                      // mov r4.z, r2.x
    r8.x = r4.x * c[1].y, r8.y = r4.y * c[1].y, r8.z = r4.z * c[1].y; // mul r8.xyz, r4.xyz, c[1].yyy
    r1.x = r0.x - c[0].y, r1.y = r0.y - c[0].y, r1.z = r0.z - c[0].y; // add r1.xyz, r0.xyz, -c[0].yyy
    a0 = AddressOf(r8.x, pTrace);                                     // mov a0.x, r8.x
    r10.x = c[a0 + 3].w;                                              // mov r10.x, c[a0.x+3].w
    a0 = AddressOf(r9.x, pTrace);                                     // mov a0.x, r9.x
    r10.y = c[a0 + 3].w;                                              // mov r10.y, c[a0.x+3].w
    r5.x = r10.x + r8.y, r5.y = r10.y + r8.y;                         // add r5.xy, r10.xy, r8.yy
    r6.x = r10.x + r9.y, r6.y = r10.y + r9.y;                         // add r6.xy, r10.xy, r9.yy
    a0 = AddressOf(r5.x, pTrace);                                     // mov a0.x, r5.x
    r11.x = c[a0 + 3].w;                                              // mov r11.x, c[a0.x+3].w
    a0 = AddressOf(r5.y, pTrace);                                     // mov a0.x, r5.y
    r11.y = c[a0 + 3].w;                                              // mov r11.y, c[a0.x+3].w
    a0 = AddressOf(r6.x, pTrace);                                     // mov a0.x, r6.x
    r11.z = c[a0 + 3].w;                                              // mov r11.z, c[a0.x+3].w
    a0 = AddressOf(r6.y, pTrace);                                     // mov a0.x, r6.y
    r11.w = c[a0 + 3].w;                                              // mov r11.w, c[a0.x+3].w
    r5 = {r11.x + r8.z, r11.y + r8.z, r11.z + r8.z, r11.w + r8.z};    // add r5.xyzw, r11.xyzw, r8.zzzz
    r6 = {r11.x + r9.z, r11.y + r9.z, r11.z + r9.z, r11.w + r9.z};    // add r6.xyzw, r11.xyzw, r9.zzzz
    a0 = AddressOf(r5.x, pTrace);                                     // mov a0.x, r5.x
    r2.x = Dp3(r0, c[a0 + 3]);                                        // dp3 r2.x, r0.xyz, c[a0.x+3].xyz
    a0 = AddressOf(r5.y, pTrace);                                     // mov a0.x, r5.y
    r0.w = r1.x;                                                      // mov r0.w, r1.x
    r3.x = Dp3({r0.w, r0.y, r0.z, 0}, c[a0 + 3]);                     // dp3 r3.x, r0.wyz, c[a0.x+3].xyz
    a0 = AddressOf(r5.z, pTrace);                                     // mov a0.x, r5.z
    r0.w = r1.y;                                                      // mov r0.w, r1.y
    r2.z = Dp3({r0.x, r0.w, r0.z, 0}, c[a0 + 3]);                     // dp3 r2.z, r0.xwz, c[a0.x+3].xyz
    a0 = AddressOf(r5.w, pTrace);                                     // mov a0.x, r5.w
    r1.w = r0.z;                                                      // mov r1.w, r0.z
    r3.z = Dp3({r1.x, r1.y, r1.w, 0}, c[a0 + 3]);                     // dp3 r3.z, r1.xyw, c[a0.x+3].xyz
    a0 = AddressOf(r6.x, pTrace);                                     // mov a0.x, r6.x
    r0.w = r1.z;                                                      // mov r0.w, r1.z
    r2.y = Dp3({r0.x, r0.y, r0.w, 0}, c[a0 + 3]);                     // dp3 r2.y, r0.xyw, c[a0.x+3].xyz
    a0 = AddressOf(r6.y, pTrace);                                     // mov a0.x, r6.y
    r1.w = r0.y;                                                      // mov r1.w, r0.y
    r3.y = Dp3({r1.x, r1.w, r1.z, 0}, c[a0 + 3]);                     // dp3 r3.y, r1.xwz, c[a0.x+3].xyz
    a0 = AddressOf(r6.z, pTrace);                                     // mov a0.x, r6.z
    r1.w = r0.x;                                                      // mov r1.w, r0.x
    r2.w = Dp3({r1.w, r1.y, r1.z, 0}, c[a0 + 3]);                     // dp3 r2.w, r1.wyz, c[a0.x+3].xyz
    a0 = AddressOf(r6.w, pTrace);                                     // mov a0.x, r6.w
    r3.w = Dp3(r1, c[a0 + 3]);                                        // dp3 r3.w, r1.xyz, c[a0.x+3].xyz
    r7.x = r0.x * -c[0].z + c[0].w; // mad r7.xyz, r0.xyz, -c[0].zzz, c[0].www
    r7.y = r0.y * -c[0].z + c[0].w;
    r7.z = r0.z * -c[0].z + c[0].w;
    r7.x = r7.x * r0.x, r7.y = r7.y * r0.y, r7.z = r7.z * r0.z; // mul r7.xyz, r7.xyz, r0.xyz
    r4.x = r7.x * r0.x, r4.y = r7.y * r0.y, r4.z = r7.z * r0.z; // mul r4.xyz, r7.xyz, r0.xyz
    r5 = {r3.x - r2.x, r3.y - r2.y, r3.z - r2.z, r3.w - r2.w};  // add r5, r3, -r2
    r5 = {r5.x * r4.x, r5.y * r4.x, r5.z * r4.x, r5.w * r4.x};  // mul r5, r5, r4.xxxx
    r6 = {r5.x + r2.x, r5.y + r2.y, r5.z + r2.z, r5.w + r2.w};  // add r6, r5, r2
    r5.x = r6.z - r6.x, r5.y = r6.w - r6.y;                     // add r5.xy, r6.zw, -r6.xy
    r5.x = r5.x * r4.y, r5.y = r5.y * r4.y;                     // mul r5.xy, r5.xy, r4.yy
    r7.x = r5.x + r6.x, r7.y = r5.y + r6.y;                     // add r7.xy, r5.xy, r6.xy
    r5.x = r7.y - r7.x;                                         // add r5.x, r7.y, -r7.x
    r5.x = r5.x * r4.z;                                         // mul r5.x, r5.x, r4.z
    r7.z = r5.x + r7.x;                                         // add r7.z, r5.x, r7.x
    r7.x = c[0].x;                                              // mov r7.x, c[0].x
    r7.y = r7.z > c[0].x ? r7.z : c[0].x;                       // max r7.y, r7.z, c[0].x
    r7.z = -r7.z > c[0].x ? -r7.z : c[0].x;                     // max r7.z, -r7.z, c[0].x
    r7.w = c[1].z;                                              // mov r7.w, c[1].z
    return r7;                                                  // mov oD0, r7.xyzw
}

// A colour channel as the target stores it: clamped to [0, 1], then to the
// nearest of 256 levels, ties to the even level (46.5 is stored as 46).
inline int ToByte(float value)
{
    if (!(value > 0.0f))
    {
        return 0;
    }
    if (value >= 1.0f)
    {
        return 255;
    }
    return static_cast<int>(nearbyintf(value * 255.0f));
}

// source * source alpha + destination, in 8-bit channels, saturating.
inline int BlendAdd(int source, int sourceAlpha, int destination)
{
    const int product = (source * sourceAlpha + 127) / 255;
    const int sum = product + destination;
    return sum > 255 ? 255 : sum;
}

struct Settings
{
    bool octaveEnabled[9];
    float offset[3];
    float scale;
    float lacunarity;
};

inline Settings DefaultSettings()
{
    Settings settings = {{true, true, true, true, true, true, true, true, false}, {0, 0, 0}, 1.0f, 1.5f};
    return settings;
}

// The noise point of the grid record for column k and row j.
inline Vec4 NoisePoint(int k, int j, int n)
{
    const double half = static_cast<float>(n) / 2.0f;
    const double third = n / 3.0;
    return {static_cast<float>((k - third) / half), static_cast<float>((j - third) / half), 0.0f, 1.0f};
}

// c0, the tables from c3 and c2 as the program finds them; c1 is per octave.
inline Constants PassConstants(const Settings& settings, const int* pPermutation,
                               const float (*pGradients)[3], int entries)
{
    Constants k = {};
    k.c[0] = {0.0f, 1.0f, 2.0f, 3.0f};
    for (int a = 0; a < entries; a++)
    {
        k.c[3 + a] = {pGradients[a][0], pGradients[a][1], pGradients[a][2],
                      static_cast<float>(pPermutation[a])};
    }
    k.c[2] = {settings.offset[0], settings.offset[1], settings.offset[2], 0.25f};
    return k;
}

// c1 of the octave of length L; indexScale is c1.y as the noise pass writes it.
inline Vec4 OctaveConstant(float octaveLength, float scale, float indexScale)
{
    return {1.0f / 42.0f, indexScale, 1.0f / octaveLength, octaveLength * scale};
}

// The image the noise pass leaves in its n x n target, row 0 at the top, as
// 0xAARRGGBB texels. previous is the image before the pass (kept where no
// octave is drawn); indexScale is the c1.y the program receives.
inline std::vector<DWORD> NoiseImage(const Settings& settings, const int* pPermutation,
                                     const float (*pGradients)[3], int entries, int n,
                                     const std::vector<DWORD>& previous, float indexScale)
{
    Constants k = PassConstants(settings, pPermutation, pGradients, entries);

    std::vector<DWORD> image = previous;
    image.resize(static_cast<size_t>(n) * n, 0);
    bool bBlending = false;
    float octaveLength = 1.0f;
    for (int turn = 0; turn < 9 && (turn == 0 || octaveLength <= static_cast<float>(n)); turn++)
    {
        if (settings.octaveEnabled[turn])
        {
            k.c[1] = OctaveConstant(octaveLength, settings.scale, indexScale);
            for (int j = 0; j < n; j++)
            {
                for (int col = 0; col < n; col++)
                {
                    const Vec4 colour = RunNoiseProgram(k, NoisePoint(col, j, n));
                    const int green = ToByte(colour.y);
                    const int blue = ToByte(colour.z);
                    const int alpha = ToByte(colour.w);
                    // Grid row j covers texel row n - 1 - j.
                    DWORD& texel = image[static_cast<size_t>(n - 1 - j) * n + col];
                    if (bBlending)
                    {
                        const int oldAlpha = static_cast<int>(texel >> 24);
                        const int oldGreen = static_cast<int>((texel >> 8) & 0xFF);
                        const int oldBlue = static_cast<int>(texel & 0xFF);
                        const int oldRed = static_cast<int>((texel >> 16) & 0xFF);
                        texel = (static_cast<DWORD>(BlendAdd(alpha, alpha, oldAlpha)) << 24) |
                                (static_cast<DWORD>(BlendAdd(0, alpha, oldRed)) << 16) |
                                (static_cast<DWORD>(BlendAdd(green, alpha, oldGreen)) << 8) |
                                static_cast<DWORD>(BlendAdd(blue, alpha, oldBlue));
                    }
                    else
                    {
                        texel = (static_cast<DWORD>(alpha) << 24) | (static_cast<DWORD>(green) << 8) |
                                static_cast<DWORD>(blue);
                    }
                }
            }
            bBlending = true;
        }
        octaveLength = octaveLength * settings.lacunarity;
    }
    return image;
}

// A colour channel as the program hands it on: oD0 is clamped to [0, 1].
inline float Saturate(float value)
{
    return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}

// The octave sum s = blue - green that a target with neither rounding nor
// saturation would hold, n x n values row 0 at the top: the first octave
// drawn at weight 1, as it is written unblended, each later one at its alpha
// 1 / L, the program's colours in single precision and their sum in double.
// noisePoint(col, j) is the noise point of grid record j * n + col, which
// covers texel row n - 1 - j.
template <class NoisePointFunction>
inline std::vector<double> NoiseSums(const Settings& settings, const int* pPermutation,
                                     const float (*pGradients)[3], int entries, int n, float indexScale,
                                     NoisePointFunction noisePoint)
{
    Constants k = PassConstants(settings, pPermutation, pGradients, entries);
    std::vector<double> sums(static_cast<size_t>(n) * n, 0.0);
    bool bBlending = false;
    float octaveLength = 1.0f;
    for (int turn = 0; turn < 9 && (turn == 0 || octaveLength <= static_cast<float>(n)); turn++)
    {
        if (settings.octaveEnabled[turn])
        {
            k.c[1] = OctaveConstant(octaveLength, settings.scale, indexScale);
            const double weight = bBlending ? static_cast<double>(k.c[1].z) : 1.0;
            for (int j = 0; j < n; j++)
            {
                for (int col = 0; col < n; col++)
                {
                    const Vec4 colour = RunNoiseProgram(k, noisePoint(col, j));
                    const double part = static_cast<double>(Saturate(colour.z)) - Saturate(colour.y);
                    sums[static_cast<size_t>(n - 1 - j) * n + col] += weight * part;
                }
            }
            bBlending = true;
        }
        octaveLength = octaveLength * settings.lacunarity;
    }
    return sums;
}

} // namespace noise_model
