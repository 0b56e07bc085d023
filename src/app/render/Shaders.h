/*
 * Turns scene meshes, the sky and water into pixels. Each vertex string pairs with the fragment
 * string after it, and the two lit ones need the same defines, because their in and out variables
 * change with PLAIN and BATCH. Defines must go in after the #version line, which GLSL wants first.
 * Attributes 4 and 5 mean different things under SKIN and BATCH, so a build takes one or the
 * other. Lit surfaces and water share the fog curve, and the sky greys by the same formula, so all
 * of them need matching uFog, uFogColor and uDesaturate values to blend together.
 */
#pragma once
// GLSL 3.30 sources of the scene renderer.

namespace wildkin::render::shaders {

// Both lit shaders come in three builds: the full one (textures, coat patterns, bellies),
// with PLAIN defined a lean one for terrain and props, which cover most pixels, and with
// BATCH the full one reading what differs per body part from the vertex (CoatVertex), for
// near animals drawn as one world-space batch; with SKIN the full one posing a model's
// vertices by up to four joints each (uJoints: model-space skinning matrices).
inline constexpr const char* kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat3 uNormalMat;
uniform mat4 uViewProj;
uniform mat3 uPartNormal;   // part -> animal space, for the belly
uniform vec3 uPartSize;     // the part's size, so coat patterns keep their scale
uniform vec3 uPartSeed;
uniform vec4 uUVTransform;  // offset.xy, scale.zw
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
#ifndef PLAIN
out vec2 vUV;
out vec3 vPattern;
out float vBellyUp;
#endif
#ifdef SKIN
layout(location = 4) in vec4 aJoints;
layout(location = 5) in vec4 aWeights;
uniform mat4 uJoints[48];
#endif
#ifdef BATCH
layout(location = 4) in vec3 aPattern;
layout(location = 5) in vec4 aCoat;          // stripe coordinate, belly facing, texture amount, pattern
layout(location = 6) in vec4 aPatternColor;
layout(location = 7) in vec4 aBelly;
layout(location = 8) in vec3 aFlash;
out float vStripe;
flat out vec2 vCoatKind;                     // texture amount, pattern
flat out vec3 vPatternColor;
flat out vec4 vBelly;
flat out vec3 vFlash;
#endif
void main() {
    vec3 pos = aPos;
    vec3 nrm = aNormal;
#ifdef SKIN
    mat4 skin = aWeights.x * uJoints[int(aJoints.x)] + aWeights.y * uJoints[int(aJoints.y)] +
                aWeights.z * uJoints[int(aJoints.z)] + aWeights.w * uJoints[int(aJoints.w)];
    pos = (skin * vec4(aPos, 1.0)).xyz;
    nrm = mat3(skin) * aNormal;
#endif
    vec4 w = uModel * vec4(pos, 1.0);
    vWorld = w.xyz;
    vNormal = uNormalMat * nrm;
    vColor = aColor;
#ifndef PLAIN
    vUV = aUV * uUVTransform.zw + uUVTransform.xy;
    vPattern = pos * uPartSize + uPartSeed;
    vBellyUp = normalize(uPartNormal * nrm).y;
#endif
#ifdef BATCH
    vPattern = aPattern;
    vBellyUp = aCoat.y;
    vStripe = aCoat.x;
    vCoatKind = aCoat.zw;
    vPatternColor = aPatternColor.rgb;
    vBelly = aBelly;
    vFlash = aFlash;
#endif
    gl_Position = uViewProj * w;
}
)";

// The order matters: glow returns before any texture is read, unlit before coat, season, light and
// fog. The normal is flipped for back faces first, so snow and light see the visible side. The
// diffuse term reaches zero at a dot of -0.2, not 0; at 0 it is still about 0.17. Ambient weights
// the sky by n.y * 0.375 + 0.625: 1.0 facing up, 0.25 facing down. Snow cover takes wetness away,
// so snowy ground does not shine. Fog is squared and capped: halfway between start and end it
// hides 21% of the colour, at the end 85%.
inline constexpr const char* kLitFragment = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
#ifndef PLAIN
in vec2 vUV;
in vec3 vPattern;
in float vBellyUp;
#endif
#ifdef BATCH
in float vStripe;
flat in vec2 vCoatKind;
flat in vec3 vPatternColor;
flat in vec4 vBelly;
flat in vec3 vFlash;
#endif
uniform vec4 uColor;
uniform sampler2D uTexture;
uniform int uUseTexture;
uniform vec4 uBelly;         // rgb, amount
uniform ivec2 uCoat;         // pattern (0 none, 1 spots, 2 stripes, 3 patches)
uniform vec3 uPatternColor;
uniform vec3 uStripeAxis;
uniform vec3 uFlash;
uniform vec3 uLightDir;      // direction the light travels
uniform vec3 uLightColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec3 uCameraPos;
uniform vec3 uFogColor;
uniform vec2 uFog;           // start, end
uniform int uUnlit;
uniform int uGlow;           // the senses view: a see-through rim in uColor
uniform float uDesaturate;   // the senses view: 0 full colour .. 1 grey
uniform vec4 uSeason;        // the land only: snow cover, autumn, wetness (0..1 each), and how
                             // far from facing up a face still holds snow
out vec4 fragColor;

vec3 Desaturate(vec3 c) {
    return mix(c, vec3(dot(c, vec3(0.3, 0.59, 0.11))) * 0.8, uDesaturate);
}

float hash(vec3 p) {
    p = fract(p * 0.3183099 + vec3(0.71, 0.113, 0.419));
    p *= 17.0;
    return fract(p.x * p.y * p.z * (p.x + p.y + p.z));
}
float noise(vec3 x) {
    vec3 i = floor(x);
    vec3 f = fract(x);
    f = f * f * (3.0 - 2.0 * f);
    return mix(mix(mix(hash(i), hash(i + vec3(1, 0, 0)), f.x), mix(hash(i + vec3(0, 1, 0)), hash(i + vec3(1, 1, 0)), f.x), f.y),
               mix(mix(hash(i + vec3(0, 0, 1)), hash(i + vec3(1, 0, 1)), f.x), mix(hash(i + vec3(0, 1, 1)), hash(i + vec3(1, 1, 1)), f.x), f.y), f.z);
}

void main() {
    vec4 base = uColor * vColor;
#ifdef BATCH
    // What the per-part build reads from uniforms comes from the vertex here.
    bool textured = uUseTexture != 0 && vCoatKind.x > 0.5;
    int coat = int(vCoatKind.y + 0.5);
    vec3 patternColor = vPatternColor;
    vec4 belly = vBelly;
    float stripe = vStripe;
    vec3 flash = vFlash;
#else
    bool textured = uUseTexture != 0;
    int coat = uCoat.x;
    vec3 patternColor = uPatternColor;
    vec4 belly = uBelly;
#ifndef PLAIN
    float stripe = dot(vPattern, uStripeAxis);
#endif
    vec3 flash = uFlash;
#endif
#ifndef PLAIN
    if (uGlow != 0) {
        vec3 g = normalize(vNormal);
        float facing = abs(dot(g, normalize(uCameraPos - vWorld)));
        fragColor = vec4((uColor * vColor).rgb * (0.22 + 1.3 * pow(1.0 - facing, 2.0)), 1.0);
        return;
    }
    if (textured) base *= texture(uTexture, vUV);
#endif
    if (uUnlit != 0) {
        fragColor = vec4(Desaturate(base.rgb), base.a);
        return;
    }
#ifndef PLAIN
    if (coat == 1) {
        base.rgb = mix(base.rgb, patternColor, smoothstep(0.7, 0.74, noise(vPattern * 15.0)));
    } else if (coat == 2) {
        float s = stripe * 9.0 + noise(vPattern * 4.0) * 2.5;
        base.rgb = mix(base.rgb, patternColor, smoothstep(0.8, 0.88, abs(sin(s))));
    } else if (coat == 3) {
        base.rgb = mix(base.rgb, patternColor, smoothstep(0.6, 0.64, noise(vPattern * 3.5)) * 0.7);
    }
    base.rgb = mix(base.rgb, belly.rgb, belly.a * smoothstep(-0.15, -0.55, vBellyUp));
#endif

    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    float wet = 0.0;
    if (uSeason.xyz != vec3(0.0)) {
        // Green leaves and grass turn red and gold, patch by patch.
        float green = clamp((base.g - max(base.r, base.b)) * 8.0, 0.0, 1.0);
        float patch = noise(vWorld * 0.12);
        vec3 turned = mix(vec3(0.72, 0.3, 0.1), vec3(0.86, 0.62, 0.16), patch) * (0.55 + dot(base.rgb, vec3(0.5)));
        base.rgb = mix(base.rgb, turned, green * clamp(uSeason.y * (0.6 + patch), 0.0, 1.0));
        // Snow lies on what faces the sky, thinner where the ground is steep.
        float cover = smoothstep(uSeason.w, uSeason.w + 0.35, n.y) * smoothstep(0.0, 0.35, uSeason.x * (0.7 + 0.6 * noise(vWorld * 0.7)));
        base.rgb = mix(base.rgb, vec3(0.9, 0.93, 0.97), cover * min(uSeason.x * 1.4, 1.0));
        // Wet ground is darker, and shines.
        wet = uSeason.z * (1.0 - cover);
        base.rgb *= 1.0 - 0.38 * wet;
    }
    // Wrapped a little past the terminator, so the shaded side keeps its shape.
    float diffuse = max((dot(n, -uLightDir) + 0.2) / 1.2, 0.0);
    // Sky light from above, light bounced off the ground from below: no face goes black.
    vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.375 + 0.625);
    vec3 lit = base.rgb * (ambient + uLightColor * diffuse) + flash;
    if (wet > 0.0) {
        vec3 toEye = normalize(uCameraPos - vWorld);
        lit += uLightColor * pow(max(dot(reflect(uLightDir, n), toEye), 0.0), 20.0) * 0.45 * wet;
    }
    float dist = length(vWorld - uCameraPos);
    float fog = clamp((dist - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
    fragColor = vec4(Desaturate(mix(lit, uFogColor, fog * fog * 0.85)), base.a);
}
)";

// A full-screen triangle; the sky colour comes from the view ray.
inline constexpr const char* kSkyVertex = R"(#version 330 core
out vec2 vNdc;
void main() {
    vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);  // on the far plane: drawn only where nothing else is
}
)";

// Unprojects the pixel on the near and far planes; their difference is the view ray, so the camera
// position cancels out. Both points must be divided by w before subtracting. Below the horizon the
// ground colour is fully reached at up = -0.25, since -up * 4 is capped at 1. The sun is a tight
// disc plus a wide halo: uSunSize 1 gives the disc an exponent of 900, size 3 gives 300 and so a
// larger disc. The max keeps the division finite at size 0, where step switches disc and halo off
// together.
inline constexpr const char* kSkyFragment = R"(#version 330 core
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSunDir;      // towards the sun
uniform vec3 uSunColor;
uniform float uSunSize;
uniform float uDesaturate;
out vec4 fragColor;
void main() {
    vec4 a = uInvViewProj * vec4(vNdc, -1.0, 1.0);
    vec4 b = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 d = normalize(b.xyz / b.w - a.xyz / a.w);
    float up = d.y;
    vec3 c = up > 0.0 ? mix(uHorizon, uZenith, pow(up, 0.6)) : mix(uHorizon, uGround, pow(min(-up * 4.0, 1.0), 0.5));
    float s = max(dot(d, uSunDir), 0.0);
    c += uSunColor * (pow(s, 900.0 / max(uSunSize, 0.01)) * 2.0 + pow(s, 12.0) * 0.18) * step(0.001, uSunSize);
    fragColor = vec4(mix(c, vec3(dot(c, vec3(0.3, 0.59, 0.11))) * 0.8, uDesaturate), 1.0);
}
)";

// Waves are two sines over world x and z, so water pieces sharing the same uniforms meet without a
// step. The vertex alpha carries depth: waves grow from nothing at 0 to full height at 0.25, which
// pins the shoreline. The tangents dx and dz are the derivatives of h by hand, so a changed factor
// in p1 or p2 must change there too, for example the 0.31 of p2, negative in dx. For flat water
// cross(dz, dx) gives +y; swapping the arguments would turn the normals down. They are already in
// world space and need no normal matrix.
inline constexpr const char* kWaterVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform float uTime;
uniform float uWaveHeight;
out vec3 vWorld;
out vec3 vNormal;
out float vDepth;
void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
    float k1 = 0.35, k2 = 0.53;
    float p1 = w.x * k1 + w.z * 0.2 + uTime * 1.3, p2 = w.z * k2 - w.x * 0.31 + uTime * 1.7;
    float h = uWaveHeight * (sin(p1) + 0.6 * sin(p2));
    w.y += h * clamp(aColor.a * 4.0, 0.0, 1.0);
    vec3 dx = vec3(1.0, uWaveHeight * (cos(p1) * k1 - 0.6 * cos(p2) * 0.31), 0.0);
    vec3 dz = vec3(0.0, uWaveHeight * (cos(p1) * 0.2 + 0.6 * cos(p2) * k2), 1.0);
    vNormal = normalize(cross(dz, dx));
    vWorld = w.xyz;
    vDepth = aColor.a;
    gl_Position = uViewProj * w;
}
)";

// Depth drives the look: the colour is fully uDeep from 0.8, foam fades out by 0.06, and alpha is
// whole from 0.02 but only about a quarter at 0, which softens the shoreline. Fresnel is 0 looking
// straight down and 1 at a grazing angle, where the sky makes up 60% of the colour and alpha is at
// least 0.9 before the shore fade. Since uLightDir points away from the light, v - uLightDir is
// the half vector for the highlight. Fog changes colour but not alpha, and alpha shows only when
// the water is drawn with blending on.
inline constexpr const char* kWaterFragment = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in float vDepth;
uniform vec4 uShallow;
uniform vec4 uDeep;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbientSky;
uniform vec3 uCameraPos;
uniform vec3 uSkyColor;
uniform vec3 uFogColor;
uniform vec2 uFog;
uniform float uDesaturate;
out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    vec3 v = normalize(uCameraPos - vWorld);
    float fresnel = pow(1.0 - max(dot(n, v), 0.0), 3.0);
    vec4 body = mix(uShallow, uDeep, smoothstep(0.0, 0.8, vDepth));
    vec3 c = body.rgb * (uAmbientSky + uLightColor * max(dot(n, -uLightDir), 0.0) * 0.6);
    c = mix(c, uSkyColor, fresnel * 0.6);
    vec3 h = normalize(v - uLightDir);
    c += uLightColor * pow(max(dot(n, h), 0.0), 120.0) * 0.9;
    float foam = 1.0 - smoothstep(0.0, 0.06, vDepth);
    c = mix(c, vec3(0.9, 0.95, 0.95), foam * 0.5);
    float dist = length(vWorld - uCameraPos);
    float fog = clamp((dist - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
    float alpha = max(body.a, fresnel * 0.9) * smoothstep(0.0, 0.03, vDepth + 0.01);
    c = mix(c, uFogColor, fog * fog * 0.85);
    fragColor = vec4(mix(c, vec3(dot(c, vec3(0.3, 0.59, 0.11))) * 0.8, uDesaturate), alpha);
}
)";

}  // namespace wildkin::render::shaders
