// Bright pass: keeps colour where the luminance is above the threshold.
uniform sampler2D base_texture;
uniform float bright_pass_threshold;
varying vec2 p_textureCoord;
varying vec4 p_color;

void main() {
    vec4 s = texture2D(base_texture, p_textureCoord);
    float luminance = dot(vec3(0.2125, 0.7154, 0.0721), s.rgb);
    float above = max(0.0, luminance - bright_pass_threshold);
    gl_FragColor = vec4(s.rgb * sign(above), above) * p_color;
}
