// Vertex-coloured geometry.
uniform mat4 v_mvpMatrix;
attribute vec3 v_position;
attribute vec4 v_color;
varying vec4 p_color;

void main() {
    p_color = v_color;
    gl_Position = v_mvpMatrix * vec4(v_position, 1.0);
}
