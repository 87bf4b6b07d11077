#version 300 es
precision highp float;

in vec3 v_World;
in vec3 v_Normal;
in vec4 v_Wood;
in vec4 v_Edge;

uniform vec4 u_Color;
uniform vec3 u_LightDir;    // the direction the light travels, world space
uniform vec3 u_LightColor;  // colour times intensity
uniform vec3 u_Ambient;

out vec4 o_Color;

float Hash1(float n) { return fract(sin(n * 127.1) * 43758.547); }

float Noise1(float x) {
    float i = floor(x);
    float f = fract(x);
    float s = f * f * (3.0 - 2.0 * f);
    return mix(Hash1(i), Hash1(i + 1.0), s);
}

float Noise2(vec2 p) {
    vec2 i = floor(p);
    vec2 f = fract(p);
    vec2 s = f * f * (3.0 - 2.0 * f);
    float a = Hash1(i.x + i.y * 57.0);
    float b = Hash1(i.x + 1.0 + i.y * 57.0);
    float c = Hash1(i.x + (i.y + 1.0) * 57.0);
    float d = Hash1(i.x + 1.0 + (i.y + 1.0) * 57.0);
    return mix(mix(a, b, s.x), mix(c, d, s.x), s.y);
}

vec3 Spruce(vec2 fromPith, float along, float seed) {
    // Rings: about 4 mm apart, wandering slowly along the grain so that the flat-sawn faces show figure.
    float wobble = (Noise1(along * 0.004 + seed * 31.0) - 0.5) * 6.0 + (Noise1(along * 0.021 + seed * 7.0) - 0.5) * 1.5;
    float r = length(fromPith) + wobble;
    float ring = fract(r / (3.6 + seed * 1.4));
    float late = smoothstep(0.62, 0.86, ring) * (1.0 - smoothstep(0.92, 1.0, ring));
    // Rings finer than a couple of pixels blend into their average instead of shimmering.
    float blur = clamp(fwidth(r) / 2.5, 0.0, 1.0);
    late = mix(late, 0.22, blur);
    vec3 early = vec3(0.93, 0.80, 0.58);
    vec3 lateWood = vec3(0.78, 0.58, 0.36);
    vec3 c = mix(early, lateWood, late * 0.85);
    // Fine streaks along the grain and a per-piece tint.
    float streak = Noise2(vec2(along * 0.02, r * 2.5)) - 0.5;
    c *= 1.0 + streak * 0.06;
    c *= mix(0.92, 1.06, seed);
    return c;
}

vec3 Hardboard(vec2 p, float along, float seed) {
    float speck = Noise2(vec2(p.x + along, p.y - along) * 1.7) * 0.6 + Noise2(vec2(along, p.y) * 0.23) * 0.4;
    vec3 c = vec3(0.42, 0.28, 0.17) * (0.9 + speck * 0.2);
    return c * mix(0.95, 1.05, seed);
}

void main() {
    float kind = floor(v_Wood.w + 1e-4);
    float seed = fract(v_Wood.w);
    vec3 albedo = kind < 0.5 ? Spruce(v_Wood.xy, v_Wood.z, seed) : Hardboard(v_Wood.xy, v_Wood.z, seed);

    // End grain reads darker and shows the rings across it.
    float endGrain = smoothstep(0.7, 0.95, v_Edge.w);
    albedo = mix(albedo, albedo * vec3(0.80, 0.74, 0.68), endGrain * (kind < 0.5 ? 1.0 : 0.3));

    // On every face one of the three distances is zero; the next smallest says how close an edge is.
    vec3 d = v_Edge.xyz;
    float lo = min(d.x, min(d.y, d.z));
    float hi = max(d.x, max(d.y, d.z));
    float second = d.x + d.y + d.z - lo - hi;
    float edge = 1.0 - smoothstep(0.0, 2.5, second);
    albedo *= 1.0 - edge * 0.14;

    vec3 n = v_Normal;
    if (dot(n, n) < 1e-6) n = cross(dFdx(v_World), dFdy(v_World));
    n = normalize(n);
    float diffuse = abs(dot(n, -u_LightDir));
    vec3 lit = albedo * u_Color.rgb * (u_Ambient + u_LightColor * diffuse);
    o_Color = vec4(lit, u_Color.a);
}
