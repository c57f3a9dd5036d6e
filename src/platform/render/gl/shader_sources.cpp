/*
 * Holds the GLSL for batched drawing and for full-target passes. The batch pair turns a vertex's
 * brush, shape and tone into a premultiplied colour: coverage first, then tint, fog, tone, opacity
 * and clips. The pass vertex shader serves both the blur and the grade. The blur works along one
 * direction, so blurring both ways takes two passes; its weights add up to 1, which keeps the
 * brightness, and its offsets fall between texels, so it relies on linear filtering.
 */
#include "platform/render/gl/shader_sources.h"

// Lift and additive arrive as 0 to 255 and are scaled to 0 to 1, while the brush kind passes
// unchanged. Flat outputs are not interpolated, so all corners of a shape should carry the same
// values. Only KIND 0 scales uv by pictureScale; the box brush, for one, uses uv as a distance
// from its centre. The clip and mask planes are linear in the world position, so working them out
// per vertex and interpolating is exact.
const char* const kBatchVertexShader = R"glsl(
layout(location = 0) in vec3 position;
layout(location = 1) in vec2 uv;
layout(location = 2) in vec4 color;
layout(location = 3) in vec4 shape;
layout(location = 4) in vec4 tone;
layout(location = 5) in vec3 switches;  // lift, additive, brush kind

uniform mat4 viewProjection;
uniform vec2 pictureScale;  // from the picture's texture coordinates to those of the rows that it has

out vec2 vUv;
out vec4 vColor;
flat out vec4 vShape;
flat out vec4 vTone;
flat out vec3 vSwitches;

#ifdef CLIPPED
uniform vec4 clipX[3];
uniform vec4 clipY[3];
uniform vec4 maskU;
uniform vec4 maskV;
out vec2 vClip[3];
out vec2 vMaskUv;
#endif

void main() {
  vec4 world = vec4(position, 1.0);
  gl_Position = viewProjection * world;
  gl_Position.y = -gl_Position.y;  // Targets keep their top row first, like every other texture.
#if KIND == 0
  vUv = uv * pictureScale;
#else
  vUv = uv;
#endif
  vColor = color;
  vShape = shape;
  vTone = tone;
  vSwitches = vec3(switches.xy / 255.0, switches.z);
#ifdef CLIPPED
  for (int i = 0; i < 3; ++i) vClip[i] = vec2(dot(clipX[i], world), dot(clipY[i], world));
  vMaskUv = vec2(dot(maskU, world), dot(maskV, world));
#endif
}
)glsl";

// Box coverage starts from a signed distance: with half sizes 50 and 20 and radius 5, the point
// (52, 0) gives q = (7, -15) and so 2 units outside. A negative shape.w blurs the edge by that
// much to either side; a positive one keeps just a band of that width inside it. Glyph coverage
// divides the field's distance from the threshold shape.x by its change over a pixel, or by
// shape.y if larger. Colour is premultiplied, so opacity and clips scale all four channels. Full
// additive writes alpha 0, so a premultiplied blend keeps all that lies beneath.
const char* const kBatchFragmentShader = R"glsl(
precision highp float;

uniform sampler2D picture;
uniform sampler2D glyphs;
uniform float glyphFieldPerUv;  // How far the field's value changes over the whole page's width.
uniform vec2 glyphScale;        // from the page's texture coordinates to those of the rows that it has

in vec2 vUv;
in vec4 vColor;
flat in vec4 vShape;
flat in vec4 vTone;
flat in vec3 vSwitches;
out vec4 result;

#ifdef CLIPPED
uniform sampler2D mask;
uniform vec2 clipSharpness[3];
in vec2 vClip[3];
in vec2 vMaskUv;
#endif

#ifdef AREAS
uniform sampler2D areas;
uniform vec2 areaLimits;

// Blended here, because some samplers round their own blend to whole steps, which would give the fog a hard edge.
float AreaAt(vec2 uv) {
  vec2 size = vec2(textureSize(areas, 0));
  vec2 at = uv * size - 0.5;
  vec2 share = smoothstep(0.0, 1.0, fract(at));
  vec2 low = (floor(at) + 0.5) / size;
  vec2 high = low + 1.0 / size;
  return mix(mix(textureLod(areas, low, 0.0).r, textureLod(areas, vec2(high.x, low.y), 0.0).r, share.x),
             mix(textureLod(areas, vec2(low.x, high.y), 0.0).r, textureLod(areas, high, 0.0).r, share.x), share.y);
}
#endif

float UvPerPixel() {
  vec2 dx = dFdx(vUv);
  vec2 dy = dFdy(vUv);
  return max(sqrt(0.5 * (dot(dx, dx) + dot(dy, dy))), 1e-7);
}

float GlyphCoverage(float uvPerPixel) {
  float ramp = max(uvPerPixel * glyphFieldPerUv, vShape.y);
  return clamp((textureLod(glyphs, vUv * glyphScale, 0.0).r - vShape.x) / ramp + 0.55, 0.0, 1.0);
}

float BoxCoverage(float unitsPerPixel) {
  vec2 q = abs(vUv) - vShape.xy + vShape.z;
  float outside = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - vShape.z;
  if (vShape.w < 0.0) return 1.0 - smoothstep(vShape.w, -vShape.w, outside);
  if (vShape.w > 0.0) outside = abs(outside + vShape.w * 0.5) - vShape.w * 0.5;
  return clamp(0.5 - outside / unitsPerPixel, 0.0, 1.0);
}

void main() {
  // One kind to a program: a software rasteriser works out both sides of every branch.
#if KIND == 0 && defined(MIPMAPS)
  vec4 c = texture(picture, vUv);
#elif KIND == 0
  vec4 c = textureLod(picture, vUv, 0.0);  // the same without mipmaps, but spares the rasteriser the level
#elif KIND == 1
  vec4 c = vec4(GlyphCoverage(UvPerPixel()));
#elif KIND == 2
  vec4 c = vec4(BoxCoverage(UvPerPixel()));
#else
  vec4 c = vec4(1.0);
#endif
  c.rgb *= vColor.rgb;

#ifdef AREAS
  // Each step of the map's red channel is one area: those past the revealed value lie in fog, the current one glows.
  float area = AreaAt(vUv);
  float fog = clamp((area - areaLimits.x) * 255.0, 0.0, 1.0);
  float current = 1.0 - clamp(abs(area - areaLimits.y) * 255.0, 0.0, 1.0);
  vec3 mist = mix(c.rgb, vec3(0.42, 0.5, 0.7) * c.a, 0.36);
  c.rgb = mix(c.rgb * (1.0 + 0.06 * current), mist, fog);
#endif

  float brightness = dot(c.rgb, vec3(0.3, 0.59, 0.11));
  c.rgb = mix(c.rgb, vTone.rgb * mix(brightness, c.a, vSwitches.x), vTone.a);
  c *= vColor.a;

#ifdef CLIPPED
  for (int i = 0; i < 3; ++i) {
    vec2 inside = clamp((1.0 - abs(vClip[i])) * clipSharpness[i], 0.0, 1.0);
    c *= inside.x * inside.y;
  }
  c *= texture(mask, vMaskUv).a;
#endif

#ifdef CUTOUT
  if (c.a < 0.02) discard;
#endif
  result = vec4(c.rgb, c.a * (1.0 - vSwitches.y));
}
)glsl";

// Needs no vertex buffer, just a draw of three vertices. Ids 0, 1 and 2 give vUv (0, 0), (2, 0)
// and (0, 2), hence positions (-1, -1), (3, -1) and (-1, 3), so vUv runs from 0 to 1 across the
// viewport.
const char* const kPassVertexShader = R"glsl(
out vec2 vUv;

void main() {
  vUv = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1)) * 2.0;
  gl_Position = vec4(vUv * 2.0 - 1.0, 0.0, 1.0);
}
)glsl";

// A nine-tap Gaussian along `stride`, in five filtered reads.
const char* const kBlurFragmentShader = R"glsl(
precision highp float;
uniform sampler2D picture;
uniform vec2 stride;
in vec2 vUv;
out vec4 result;

void main() {
  result = texture(picture, vUv) * 0.227027 +
           (texture(picture, vUv + stride * 1.384615) + texture(picture, vUv - stride * 1.384615)) * 0.316216 +
           (texture(picture, vUv + stride * 3.230769) + texture(picture, vUv - stride * 3.230769)) * 0.070270;
}
)glsl";

const char* const kGradeFragmentShader = R"glsl(
precision highp float;
uniform sampler2D picture;
uniform vec2 grade;  // brightness, grayscale
in vec2 vUv;
out vec4 result;

void main() {
  vec4 c = texture(picture, vUv);
  result = vec4(mix(c.rgb, vec3(dot(c.rgb, vec3(0.3, 0.59, 0.11))), grade.y) * grade.x, c.a);
}
)glsl";
