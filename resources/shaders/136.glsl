// Texture times vertex colour plus an ambient colour weighted by alpha; channels kept in order.
uniform sampler2D base_texture;
uniform vec3 p_ambient_color;
varying vec2 p_textureCoord;
varying vec4 p_color;

void main() {
    vec4 c = texture2D(base_texture, p_textureCoord) * p_color;
    c.rgb = c.rgb + p_ambient_color * c.a;
    gl_FragColor = c;
}
