// Blend of two textures times vertex colour.
uniform sampler2D base_texture1;
uniform sampler2D base_texture2;
uniform float p_blend_factor;
varying vec2 p_textureCoord;
varying vec4 p_color;

void main() {
    vec4 a = texture2D(base_texture1, p_textureCoord);
    vec4 b = texture2D(base_texture2, p_textureCoord);
    gl_FragColor = mix(a, b, p_blend_factor) * p_color;
}
