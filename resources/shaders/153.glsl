// Geometry lit by its own per-vertex normal.
uniform mat4 v_mvpMatrix;
uniform vec3 v_lightPos;
attribute vec3 v_position;
attribute vec3 v_normal;
attribute vec2 v_texCoord;
attribute vec4 v_color;
varying vec2 p_textureCoord;
varying vec4 p_color;
varying vec3 p_normal;
varying vec3 p_lightVec;

void main() {
    p_textureCoord = v_texCoord;
    p_color = v_color;
    p_normal = v_normal;
    p_lightVec = normalize(v_lightPos - v_position);
    gl_Position = v_mvpMatrix * vec4(v_position, 1.0);
}
