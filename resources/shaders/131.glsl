// Flame distortion: three scrolling texture-coordinate sets.
uniform mat4 v_mvpMatrix;
uniform float scroll_time1;
uniform float scroll_time2;
uniform float scroll_time3;
attribute vec3 v_position;
attribute vec2 v_texCoord;
attribute vec4 v_color;
varying vec2 p_textureCoord;
varying vec2 p_noiseCoord1;
varying vec2 p_noiseCoord2;
varying vec2 p_noiseCoord3;
varying vec4 p_color;

void main() {
    p_textureCoord = v_texCoord;
    p_noiseCoord1 = vec2(v_texCoord.x, v_texCoord.y + scroll_time1);
    p_noiseCoord2 = vec2(v_texCoord.x * 2.0, v_texCoord.y * 2.0 + scroll_time2);
    p_noiseCoord3 = vec2(v_texCoord.x * 3.0, v_texCoord.y * 3.0 + scroll_time3);
    p_color = v_color;
    gl_Position = v_mvpMatrix * vec4(v_position, 1.0);
}
