// Lit geometry: light and half vectors in world space, per vertex.
uniform mat4 v_mvpMatrix;
uniform vec3 v_lightPos;
uniform vec3 v_eyePos;
attribute vec3 v_position;
attribute vec4 v_color;
attribute vec2 v_texCoord;
varying vec4 p_color;
varying vec2 p_textureCoord;
varying vec3 p_lightVec;
varying vec3 p_halfVec;

void main() {
    p_color = v_color;
    p_textureCoord = v_texCoord;
    p_lightVec = normalize(v_lightPos - v_position);
    vec3 eyeVec = normalize(v_eyePos - v_position);
    p_halfVec = normalize(eyeVec + p_lightVec);
    gl_Position = v_mvpMatrix * vec4(v_position, 1.0);
}
