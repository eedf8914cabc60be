// Textured geometry without vertex colour.
uniform mat4 v_mvpMatrix;
attribute vec3 v_position;
attribute vec2 v_textureCoord;
varying vec2 p_textureCoord;

void main() {
    p_textureCoord = v_textureCoord;
    gl_Position = v_mvpMatrix * vec4(v_position, 1.0);
}
