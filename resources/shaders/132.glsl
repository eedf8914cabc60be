// Flame distortion from three layers of scrolling noise.
uniform sampler2D base_texture;
uniform noise_texture1;
uniform noise_texture2;
uniform noise_texture3;
uniform float distortion_scale;
varying vec2 p_textureCoord;
varying vec2 p_noiseCoord1;
varying vec2 p_noiseCoord2;
varying vec2 p_noiseCoord3;
varying vec4 p_color;

void main() {
    vec4 n = texture2D(noise_texture1, p_noiseCoord1) + texture2D(noise_texture2, p_noiseCoord2) +
             texture2D(noise_texture3, p_noiseCoord3);
    vec2 offset = (n.xy - 1.5) * distortion_scale * (1.0 - p_textureCoord.y);
    gl_FragColor = texture2D(base_texture, p_textureCoord + offset) * p_color;
}
