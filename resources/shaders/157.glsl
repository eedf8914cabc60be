// Brightness and contrast, applied where the texture is opaque.
uniform sampler2D base_texture;
uniform float brightness;
uniform float contrast;
varying vec2 p_textureCoord;
varying vec4 p_color;

void main() {
    vec4 c = texture2D(base_texture, p_textureCoord) * p_color;
    vec3 k = (c.rgb - 0.5) * max(contrast, 0.0) + 0.5 + brightness;
    c.rgb = c.a * k + (1.0 - c.a) * c.rgb;
    gl_FragColor = c;
}
