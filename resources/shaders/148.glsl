// Full-buffer quad of the blur passes, in 2D.
uniform mat4 v_mvpMatrix;
attribute vec2 v_position;
attribute vec2 v_textureCoord;
varying vec2 p_texCoord;

void main() {
    p_texCoord = v_textureCoord;
    gl_Position = v_mvpMatrix * vec4(v_position, 0.0, 1.0);
}
