#version 300 es
// Procedural wood: channel 1 carries (u, v) from the pith, the distance along the grain and kind + seed;
// channel 2 the distances to the nearest end and faces and how end-on the surface is.
precision highp float;

layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec3 a_Normal;
layout(location = 3) in vec4 a_Uv1;
layout(location = 4) in vec4 a_Uv2;

uniform mat4 u_Model;
uniform mat4 u_ViewProj;
uniform mat3 u_NormalMatrix;

out vec3 v_World;
out vec3 v_Normal;
out vec4 v_Wood;
out vec4 v_Edge;

void main() {
    vec4 world = u_Model * vec4(a_Position, 1.0);
    v_World = world.xyz;
    v_Normal = u_NormalMatrix * a_Normal;
    v_Wood = a_Uv1;
    v_Edge = a_Uv2;
    gl_Position = u_ViewProj * world;
}
