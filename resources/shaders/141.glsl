// Textured geometry with a second coordinate set for a mask.
uniform mat4 v_mvpMatrix;
attribute vec3 v_position;
attribute vec2 v_texCoord;
attribute vec2 v_maskCoord;
attribute vec4 v_color;
varying vec2 p_textureCoord;
varying vec2 p_maskCoord;
varying vec4 p_color;

void main() {
    p_textureCoord = v_texCoord;
    p_maskCoord = v_maskCoord;
    p_color = v_color;
    gl_Position = v_mvpMatrix * vec4(v_position, 1.0);
}
